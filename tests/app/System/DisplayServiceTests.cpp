/*
 * Tests the display list at three levels: the plain mapping from ScreenFacts to Display,
 * DisplayService over a fake source that a test edits and then reports, and DisplayService over
 * Qt's offscreen platform, whose screens are changed at run time. The service refreshes on a later
 * turn of the event loop, so a test has to process events between a change and its checks. Signal
 * counts add up over a test, since the spies are not cleared.
 */
#include "System/DisplayService.h"

#include "Foundation/Uuid.h"
#include "app/FakeScreenSource.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

#include <memory>

namespace vorlane {
namespace {

using test::FakeScreenSource;
using test::screenFacts;

// Works on its own copy and sets the same manufacturer and model each time, so two screens made
// here differ in hardware only by serial number.
ScreenFacts withHardware(ScreenFacts screen, const char* serial)
{
    screen.manufacturer = QStringLiteral("Ostwerk");
    screen.model = QStringLiteral("PX-4000");
    screen.serialNumber = QString::fromLatin1(serial);
    return screen;
}

// Relies on displaysOf keeping the order of its input. An index out of range throws from at() and
// so fails the test.
std::optional<QString> uuidOf(const std::vector<ScreenFacts>& screens, size_t index)
{
    return displaysOf(screens).at(index).uuid;
}

TEST(DisplaysOfTest, CarriesNumberNameAndControlFlag)
{
    const std::vector<Display> displays =
        displaysOf({screenFacts(4, "eDP-1", {0, 0}, true), screenFacts(9, "HDMI-1", {1920, 0})});
    // An assertion, because the indexing below needs both entries.
    ASSERT_EQ(displays.size(), 2u);
    EXPECT_EQ(displays[0].id, 4u);
    EXPECT_EQ(displays[0].name, QStringLiteral("eDP-1"));
    EXPECT_TRUE(displays[0].isControlScreen);
    EXPECT_EQ(displays[1].id, 9u);
    EXPECT_FALSE(displays[1].isControlScreen);
    for (const Display& display : displays) {
        ASSERT_TRUE(display.uuid);
        // The text must parse as a UUID and already be in upper case, so converting it again
        // changes nothing.
        EXPECT_EQ(parseUuid(*display.uuid).has_value(), true);
        EXPECT_EQ(*display.uuid, display.uuid->toUpper());
    }
}

TEST(DisplaysOfTest, IdentityFollowsTheHardwareWhenItIsKnownAndUnique)
{
    const ScreenFacts left = withHardware(screenFacts(1, "DP-1", {0, 0}, true), "A1001");
    // The copy keeps manufacturer, model and serial number while place, name and number all
    // change, so an equal identity can only come from the hardware.
    ScreenFacts moved = left;
    moved.position = QPoint(1920, 0);
    moved.name = QStringLiteral("DP-2");
    moved.number = 5;
    // The same projector plugged into another port at another place is the same screen.
    EXPECT_EQ(uuidOf({left}, 0), uuidOf({moved}, 0));
    // Without a serial number the place decides.
    const ScreenFacts noSerial = withHardware(screenFacts(1, "DP-1", {0, 0}), "");
    // Only the position differs here, so a different identity has to come from it.
    ScreenFacts noSerialMoved = noSerial;
    noSerialMoved.position = QPoint(0, 1080);
    EXPECT_NE(uuidOf({noSerial}, 0), uuidOf({noSerialMoved}, 0));
    // The same at every start.
    EXPECT_EQ(uuidOf({left, noSerial}, 1), uuidOf({left, noSerial}, 1));
}

TEST(DisplaysOfTest, TwoScreensOfOneMachineNeverShareAnIdentity)
{
    struct Case {
        const char* name;
        std::vector<ScreenFacts> screens;
    };
    // Each case takes away something that could tell screens apart. Equal serial numbers make the
    // hardware facts useless, and the mirrored pair shares even name and place, leaving the number
    // and the order. In the last case both screens have the same name and place, and only one has
    // hardware facts.
    const Case cases[] = {
        {"two units reporting the same serial number",
            {withHardware(screenFacts(1, "HDMI-1", {0, 0}), "0"), withHardware(screenFacts(2, "HDMI-2", {1920, 0}), "0")}},
        {"no hardware facts",
            {screenFacts(1, "HDMI-1", {0, 0}), screenFacts(2, "HDMI-2", {1920, 0}), screenFacts(3, "DP-1", {3840, 0})}},
        {"mirrored screens without names", {screenFacts(1, "", {0, 0}), screenFacts(2, "", {0, 0})}},
        {"one with hardware facts, one without",
            {withHardware(screenFacts(1, "HDMI-1", {0, 0}), "S1"), screenFacts(2, "HDMI-1", {0, 0})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A set drops duplicates, so it reaches the number of screens only if no two identities
        // are equal.
        QSet<QString> identities;
        for (const Display& display : displaysOf(c.screens)) {
            ASSERT_TRUE(display.uuid);
            identities.insert(*display.uuid);
        }
        EXPECT_EQ(identities.size(), static_cast<qsizetype>(c.screens.size()));
    }
}

TEST(DisplaysOfTest, PixelSizeRoundsHalvesAwayFromZero)
{
    EXPECT_EQ(pixelSizeOf(QSize(1512, 982), 2.0), (PixelSize{3024, 1964}));
    // 1707 times 1.5 is 2560.5, which becomes 2561; 960 times 1.5 is exactly 1440.
    EXPECT_EQ(pixelSizeOf(QSize(1707, 960), 1.5), (PixelSize{2561, 1440}));
    EXPECT_EQ(pixelSizeOf(QSize(1365, 768), 1.0), (PixelSize{1365, 768}));
}

class DisplayServiceTest : public ::testing::Test {
protected:
    DisplayServiceTest()
    {
        // The service takes ownership of the source, so the raw pointer is taken first and is good
        // only as long as the service lives. The list is filled before the service is built
        // because the service reads it at construction.
        auto owned = std::make_unique<FakeScreenSource>();
        source = owned.get();
        source->list = {screenFacts(1, "eDP-1", {0, 0}, true)};
        service = std::make_unique<DisplayService>(std::move(owned));
    }

    FakeScreenSource* source = nullptr;
    std::unique_ptr<DisplayService> service;
};

TEST_F(DisplayServiceTest, IsFilledFromTheStart)
{
    // No events are processed before this check, so the constructor itself must have filled the
    // list.
    ASSERT_EQ(service->displays().size(), 1u);
    EXPECT_TRUE(service->displays()[0].isControlScreen);
    EXPECT_EQ(service->pixelSize(service->displays()[0]), (PixelSize{1920, 1080}));
}

TEST_F(DisplayServiceTest, NotifiesOnceForEachRealChange)
{
    // Connected after construction, so the first filling of the list is not counted.
    QSignalSpy changes(service.get(), &DisplayService::displaysChanged);
    // Nothing changed: no notification.
    source->report();
    // A refresh may be waiting in the event loop; zero signals prove something only once it has
    // had its turn.
    QCoreApplication::processEvents();
    EXPECT_EQ(changes.count(), 0);

    // A screen comes and then becomes the primary one, reported twice: one change.
    source->list.push_back(screenFacts(2, "HDMI-1", {1920, 0}));
    source->report();
    source->list[0].isPrimary = false;
    source->list[1].isPrimary = true;
    source->report();
    QCoreApplication::processEvents();
    ASSERT_EQ(changes.count(), 1);
    ASSERT_EQ(service->displays().size(), 2u);
    EXPECT_FALSE(service->displays()[0].isControlScreen);
    EXPECT_TRUE(service->displays()[1].isControlScreen);
    // The signal carries the whole new list, not just the difference.
    EXPECT_EQ(changes.at(0).at(0).value<std::vector<Display>>(), service->displays());

    // The screen goes again.
    source->list = {screenFacts(1, "eDP-1", {0, 0}, true)};
    source->report();
    QCoreApplication::processEvents();
    // One more than before: the removal is a single change.
    EXPECT_EQ(changes.count(), 2);
    EXPECT_EQ(service->displays().size(), 1u);
}

TEST_F(DisplayServiceTest, AnswersNothingForScreensThatAreGone)
{
    // The fixture's only screen has number 1, so number 2 stands for a display remembered from
    // earlier.
    const Display gone{2, QStringLiteral("HDMI-1"), std::nullopt, false};
    EXPECT_EQ(service->pixelSize(gone), std::nullopt);
    EXPECT_EQ(service->screen(2), nullptr);
    EXPECT_FALSE(service->isControlScreen(nullptr));
}

// The offscreen platform can add, move and remove screens at run time.
class SystemScreensTest : public ::testing::Test {
protected:
    using GetConfiguration = QJsonObject (*)(QPlatformNativeInterface*);
    using SetConfiguration = void (*)(const QJsonObject&, QPlatformNativeInterface*);

    void SetUp() override
    {
        // Skipping leaves setConfiguration null. TearDown still runs after a skip and checks for
        // that.
        if (QGuiApplication::platformName() != u"offscreen") {
            GTEST_SKIP() << "needs the offscreen platform";
        }
        native = QGuiApplication::platformNativeInterface();
        // The platform plugin hands out untyped pointers by name, so the function types declared
        // above must match the plugin's own signatures exactly.
        getConfiguration = reinterpret_cast<GetConfiguration>(native->nativeResourceForIntegration("configuration"));
        setConfiguration = reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
        ASSERT_TRUE(getConfiguration && setConfiguration);
        // Kept as the base of every configuration made by setScreens and to put the screens back
        // at the end.
        original = getConfiguration(native);
    }

    void TearDown() override
    {
        // The configuration belongs to the whole process; without this, later tests would start
        // with the screens left here.
        if (setConfiguration) {
            setConfiguration(original, native);
        }
    }

    // The first screen of the original configuration (unless told otherwise),
    // followed by the given ones.
    void setScreens(const QJsonArray& added, bool keepsFirst = true)
    {
        // Starts from the original and not from the current state, so a screen left out of a call
        // is thereby removed.
        QJsonObject configuration = original;
        QJsonArray screens;
        if (keepsFirst) {
            screens.append(original[QStringLiteral("screens")].toArray().first());
        }
        for (const QJsonValue& screen : added) {
            screens.append(screen);
        }
        configuration[QStringLiteral("screens")] = screens;
        setConfiguration(configuration, native);
        // Screen changes reach Qt as window system events, and the service's
        // refresh follows on the next turn of the event loop.
        QWindowSystemInterface::flushWindowSystemEvents();
        QCoreApplication::processEvents();
    }

    // Width and height are in device-independent units: at dpr 2.0 the 1920 by 1080 given here are
    // 3840 by 2160 pixels.
    static QJsonObject screen(const char* name, int x, double dpr = 1.0)
    {
        return QJsonObject{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("x"), x},
            {QStringLiteral("y"), 0}, {QStringLiteral("width"), 1920}, {QStringLiteral("height"), 1080},
            {QStringLiteral("dpr"), dpr}};
    }

    QPlatformNativeInterface* native = nullptr;
    GetConfiguration getConfiguration = nullptr;
    SetConfiguration setConfiguration = nullptr;
    QJsonObject original;
};

TEST_F(SystemScreensTest, FollowsScreensBeingAddedMovedAndRemoved)
{
    DisplayService service;
    QSignalSpy changes(&service, &DisplayService::displaysChanged);
    ASSERT_EQ(service.displays().size(), 1u);
    const Display control = service.displays()[0];
    EXPECT_TRUE(control.isControlScreen);
    EXPECT_TRUE(service.isControlScreen(service.screen(control.id)));

    // The left screen spans 800 to 2720, where the right one begins, so they meet without
    // overlapping.
    setScreens({screen("Beamer links", 800, 2.0), screen("Beamer rechts", 2720)});
    // Two screens arrive in one configuration and must give one signal.
    ASSERT_EQ(changes.count(), 1);
    ASSERT_EQ(service.displays().size(), 3u);
    // Compares the whole display, so the control screen must keep its number, name, identity and
    // flag.
    EXPECT_EQ(service.displays()[0], control);
    const Display left = service.displays()[1];
    EXPECT_EQ(left.name, QStringLiteral("Beamer links"));
    EXPECT_FALSE(left.isControlScreen);
    QScreen* leftScreen = service.screen(left.id);
    ASSERT_NE(leftScreen, nullptr);
    EXPECT_EQ(leftScreen->name(), QStringLiteral("Beamer links"));
    EXPECT_FALSE(service.isControlScreen(leftScreen));
    EXPECT_EQ(service.pixelSize(left), (PixelSize{3840, 2160}));
    EXPECT_NE(left.uuid, service.displays()[2].uuid);

    // Moving a screen without hardware facts gives it a new identity text.
    setScreens({screen("Beamer links", 800, 2.0), screen("Beamer rechts", 3000)});
    EXPECT_EQ(changes.count(), 2);
    // Moving the right screen must leave its neighbour untouched, number included.
    EXPECT_EQ(service.displays()[1], left);

    setScreens({screen("Beamer rechts", 3000)});
    EXPECT_EQ(changes.count(), 3);
    ASSERT_EQ(service.displays().size(), 2u);
    // The old number must find nothing, even though a caller may still hold the Display.
    EXPECT_EQ(service.screen(left.id), nullptr);
    EXPECT_EQ(service.pixelSize(left), std::nullopt);

    // A screen that comes back is a new screen to the system: it gets a new number.
    setScreens({screen("Beamer rechts", 3000), screen("Beamer links", 800, 2.0)});
    ASSERT_EQ(service.displays().size(), 3u);
    // The right screen was there all along, so the returning one is listed after it, at index 2.
    EXPECT_EQ(service.displays()[2].name, QStringLiteral("Beamer links"));
    EXPECT_NE(service.displays()[2].id, left.id);
    // Same name and same place as before, so the identity text is equal although the number is
    // new. This is what lets a returning screen be recognised.
    EXPECT_EQ(service.displays()[2].uuid, left.uuid);
}

TEST_F(SystemScreensTest, ControlFlagMovesWhenThePrimaryScreenGoes)
{
    // Added before the service exists, so the spy sees only the later removal.
    setScreens({screen("Monitor", 1920)});
    DisplayService service;
    QSignalSpy changes(&service, &DisplayService::displaysChanged);
    ASSERT_EQ(service.displays().size(), 2u);
    EXPECT_FALSE(service.displays()[1].isControlScreen);

    // Leaves out the first screen, which was the primary one; Qt then makes the remaining screen
    // primary and the flag has to follow.
    setScreens({screen("Monitor", 1920)}, false);
    EXPECT_EQ(changes.count(), 1);
    ASSERT_EQ(service.displays().size(), 1u);
    EXPECT_EQ(service.displays()[0].name, QStringLiteral("Monitor"));
    EXPECT_TRUE(service.displays()[0].isControlScreen);
    EXPECT_TRUE(service.isControlScreen(service.screen(service.displays()[0].id)));
}

} // namespace
} // namespace vorlane
