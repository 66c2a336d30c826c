/*
 * Draws the cue list and its symbols in real windows, takes a picture of the screen and looks for
 * the theme's colours in it. The fixture stacks a column header and a list in one window; fill()
 * turns the project's list rows into entries with statuses set by hand, so no engine takes part. A
 * test has to fill the list, show the window and wait for its exposure before the picture, because
 * the pixels come from the screen. Where to look is worked out from the list's model and the
 * painter's layout, not from fixed coordinates.
 */
#include "Features/CueList/CueColumnHeader.h"
#include "Features/CueList/CueRowDelegate.h"
#include "Features/CueList/CueRowPainter.h"
#include "Features/CueList/CueStatusIcon.h"
#include "UI/ReorderableList.h"
#include "UI/SystemSymbol.h"
#include "UI/Theme.h"
#include "support/EditingProjects.h"
#include "support/ManualClock.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>
#include "UI/DurationField.h"
#include <QDir>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// The icon theme the application sets, which the test platform lacks.
class BreezeIcons {
public:
    // Search paths and theme name belong to the whole application, so both are remembered in the
    // initialiser list, before the body changes them.
    BreezeIcons() : m_paths(QIcon::themeSearchPaths()), m_name(QIcon::themeName())
    {
        // The system folder goes behind the paths already set, so those are still searched first.
        QIcon::setThemeSearchPaths(m_paths + QStringList{QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("breeze-dark"));
    }
    // Puts both settings back, so that a later test in the same process does not inherit the
    // theme.
    ~BreezeIcons()
    {
        QIcon::setThemeName(m_name);
        QIcon::setThemeSearchPaths(m_paths);
    }

private:
    QStringList m_paths;
    QString m_name;
};

// Window id 0 means the whole screen, so the rectangle is in screen coordinates and holds whatever
// is visible there. Callers find pixels by widget coordinates, which fits only while the window
// has no frame (x() and y() count one, width() and height() do not) and one pixel of the picture
// is one of the widget.
QImage grab(const QWidget& window)
{
    // Lets pending layout and paint events run, so that the screen shows the latest state.
    QCoreApplication::processEvents();
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->grabWindow(0, window.x(), window.y(), window.width(), window.height()).toImage();
}

// Does nothing while VORLANE_SCREENSHOT_DIR is unset or empty. Otherwise the folder has to exist
// already: QImage::save() creates none, and a failed write fails the test.
void save(const QImage& shot, const char* name)
{
    const QByteArray shots = qgetenv("VORLANE_SCREENSHOT_DIR");
    if (!shots.isEmpty()) {
        EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(shots)).filePath(QString::fromUtf8(name))));
    }
}

// Symbols are drawn smooth: only their inner pixels have the exact colour, and
// thin ones may have none, so they are allowed a little distance.
bool containsColour(const QImage& shot, const QRect& area, const QColor& colour, int tolerance = 0)
{
    // The bounds of a QRect are inclusive: an area 3 high starting at 10 ends at 12. An empty area
    // runs no pass and gives false.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel(shot.pixel(x, y));
            // Each channel is compared by itself: with a tolerance of 24, a red of 200 accepts 176
            // to 224, and one channel outside its range rules the pixel out. The default of 0 asks
            // for the exact colour.
            if (std::abs(pixel.red() - colour.red()) <= tolerance && std::abs(pixel.green() - colour.green()) <= tolerance &&
                std::abs(pixel.blue() - colour.blue()) <= tolerance) {
                return true;
            }
        }
    }
    return false;
}

// A cue list as the panel builds it: a running loop group with a running, a
// paused and a playhead cue, then a waiting sound, a loading web page, a cue
// whose medium is gone, a scheduled stop without target and a video whose
// length cannot be read.
class CueListScreenTest : public ::testing::Test {
protected:
    // The delegate takes the list and the clock, so both have to be declared before it: members
    // are initialised in the order of their declaration, whatever the order here.
    CueListScreenTest()
        : list([](const QUuid&, int) { return QVariant(); }),
          delegate(list, clock, {}),
          header(Binding<CueColumnVisibility>{[] { return CueColumnVisibility::hiddenByDefault(); }, {}})
    {
        project = test::withCues({1, 2, 3, 4, 5, 6, 7, 8});
        project.outputs.front().name = QStringLiteral("Bühne");
        project.outputs.push_back(OutputDefinition(uuid(31), QStringLiteral("Foyer"), std::nullopt));
        project.media = {test::medium(10, Medium::Kind::video, QStringLiteral("Trailer.mp4")),
            test::medium(11, Medium::Kind::image, QStringLiteral("Logo.png")),
            test::medium(12, Medium::Kind::audio, QStringLiteral("Jingle.wav")),
            test::medium(13, Medium::Kind::web, QStringLiteral("Messe-Seite"))};
        // One medium number for each cue, by index. 99 is not in project.media, so cue 6 points to
        // nothing; 0 leaves cue 7 without a medium; cue 8 shows the trailer of cue 1 again.
        const int media[] = {10, 11, 11, 12, 13, 99, 0, 10};
        for (int i = 0; i < 8; ++i) {
            Cue& cue = project.cues[std::size_t(i)];
            if (media[i] != 0) {
                cue.mediumID = uuid(media[i]);
            }
            cue.outputID = project.outputs.front().id;
        }
        project.cues[0].name = QStringLiteral("Begrüßung");
        project.cues[1].stillDuration = 8;
        project.cues[3].wait = 2.5;
        project.cues[6].action = CueAction{StopAction{}};
        project.cues[6].schedule = CueSchedule(18 * 60, {});
        project.cues[7].followAction = FollowAction::continueWithNext;
        // The group's id comes from the same numbers as the cues' ids, so rowOnShot(20) finds its
        // header row.
        project.groups = {test::group(20, 1, 3)};
        project.groups[0].name = QStringLiteral("Standschleife");
        project.groups[0].mode = CueGroup::RepeatCount{3};
        project.groups[0].isShuffled = true;

        window.setPalette(Theme::darkPalette());
        window.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(&header);
        column->addWidget(&list);
        list.setParent(&window);
        header.setParent(&window);
        list.setFrameShape(QFrame::NoFrame);
        window.resize(1240, 340);
        window.move(40, 40);
    }

    ~CueListScreenTest() override
    {
        // A QWidget deletes its children in its destructor, but these two are members and not on
        // the heap. Taking them out of the window first keeps that from ever reaching them, even
        // if the members are reordered.
        list.setParent(nullptr);
        header.setParent(nullptr);
    }

    // Makes one entry for each row of project.listRows(), in the same order, and hands them over
    // together. A cue's entry starts as the model computed from the project; status, progress and
    // player are then overwritten by cue number. rowOnShot() needs this to have run, since nothing
    // else here puts rows into the list.
    void fill()
    {
        const auto running = CuePlayerState{false, true, true};
        std::vector<CueListEntry> entries;
        for (const CueListRow& row : project.listRows()) {
            if (const auto* group = std::get_if<CueListRow::Group>(&row.row)) {
                entries.push_back(CueGroupHeaderEntry{group->group,
                    CueGroupHeaderValues{CueStatus::running, std::nullopt, project.outputs, 95.25, LoopEnding::afterCue}});
                continue;
            }
            const auto& item = std::get<CueListRow::Cue>(row.row);
            // The lookup answers 42 for cue 1, the same number its progress gets below, and
            // nothing for the other cues.
            CueRowModel model = makeCueRowModel(project, item.cue, item.bracket,
                [](const Cue& cue) { return cue.id == uuid(1) ? std::optional(42.0) : std::nullopt; });
            switch (test::number(item.cue.id)) {
            case 1:
                model.status = CueStatus::running;
                model.progress = StepProgress{clock.now() - 12, 42, std::nullopt};
                model.player = running;
                break;
            case 2:
                model.status = CueStatus::paused;
                // The third value is set for this paused cue alone. It lies 1 before the clock's
                // present time and so 2 after the first value, well within the 8 of the cue's
                // still duration.
                model.progress = StepProgress{clock.now() - 3, 8, clock.now() - 1};
                model.player = CuePlayerState{true, true, true};
                break;
            case 3:
                model.status = CueStatus::playhead;
                break;
            case 4:
                model.status = CueStatus::waiting;
                model.player = running;
                break;
            case 5:
                model.status = CueStatus::loading;
                model.player = running;
                break;
            case 6:
            case 7:
                // Two causes share this status: cue 6 names a medium the project does not have,
                // cue 7 is the stop without target.
                model.status = CueStatus::missing;
                break;
            case 8:
                // Status and player stay as the model was made, which lets the test use this row
                // as the one that is not running.
                model.lengthFailure = MediaLengthState::unreadable;
                break;
            }
            entries.push_back(model);
        }
        delegate.setEntries(std::move(entries));
    }

    // visualRect() answers in the viewport's coordinates, so the corner is mapped to the window,
    // whose coordinates are also the picture's. The id has to be in the list; otherwise indexOf()
    // gives -1, which is no row of the model.
    QRect rowOnShot(int n) const
    {
        const qsizetype row = list.items().indexOf(uuid(n));
        const QRect rect = list.visualRect(list.model()->index(int(row), 0));
        return QRect(list.viewport()->mapTo(&window, rect.topLeft()), rect.size());
    }

    // Declared first, so that the theme is set before the widgets are built and put back after
    // they are gone.
    BreezeIcons icons;
    test::ManualClock clock;
    QWidget window;
    ReorderableList list;
    CueRowDelegate delegate;
    CueColumnHeader header;
    Project project;
};

// All checks read one picture and ask for exact colours, so a pixel blended by smoothing does not
// count. A cell passes with a single pixel of the full colour.
TEST_F(CueListScreenTest, RowsShowStatusBracketMissingMediumAndRunningPlayers)
{
    fill();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shot = grab(window);
    ASSERT_FALSE(shot.isNull());
    save(shot, "cue-list.png");

    // The bracket runs unbroken from the header's top piece to the last
    // member's hook.
    const CueColumnLayout layout = delegate.layout();
    // The bracket is optional in the layout and is read on the next line, so the test has to stop
    // here without one.
    ASSERT_TRUE(layout.bracket);
    // The middle of the bracket's column, moved from the viewport to the picture. Only x matters,
    // so y is 0.
    const int bracketX = list.viewport()->mapTo(&window, QPoint(layout.bracket->x + layout.bracket->width / 2, 0)).x();
    // The walk runs from just below the middle of the header row to the pixel above the middle of
    // cue 3's row, so it crosses each border between two rows, where a gap would show.
    const int top = rowOnShot(20).center().y() + 2;
    const int hook = rowOnShot(3).center().y();
    for (int y = top; y < hook; ++y) {
        SCOPED_TRACE(y);
        // The middle of an even width lies between two pixels: in a column 10 wide starting at 0,
        // these are 4 and 5. Either of them may carry the line.
        const bool onLine = QColor(shot.pixel(bracketX, y)).rgb() == Theme::groupBracket().rgb() ||
                            QColor(shot.pixel(bracketX - 1, y)).rgb() == Theme::groupBracket().rgb();
        // Stops at the first gap, whose y is in the trace, instead of reporting each pixel below
        // it as well.
        ASSERT_TRUE(onLine);
    }
    // The hook turns right; below the group the line is gone.
    EXPECT_TRUE(containsColour(shot, QRect(bracketX + 3, hook - 1, 3, 3), Theme::groupBracket()));
    EXPECT_FALSE(containsColour(shot, QRect(bracketX - 1, rowOnShot(4).center().y(), 2, 4), Theme::groupBracket()));

    // Status symbols in their colours.
    const struct {
        int cue;
        QColor colour;
    } statuses[] = {{1, Theme::live()}, {2, Theme::warning()}, {3, Theme::playhead()}, {4, Theme::highlight()},
        {6, Theme::critical()}};
    for (const auto& status : statuses) {
        SCOPED_TRACE(status.cue);
        const QRect cell = CueRowPainter::cellRect(layout, CueColumn::status, rowOnShot(status.cue));
        EXPECT_TRUE(containsColour(shot, cell, status.colour));
    }
    // The missing medium's name is drawn in the critical colour.
    const QRect name = CueRowPainter::cellRect(layout, CueColumn::name, rowOnShot(6));
    EXPECT_TRUE(containsColour(shot, name, Theme::critical()));
    // The running cue's bar is filled in the live colour; a cue that is not
    // running has an empty player cell.
    const QRect player = CueRowPainter::cellRect(layout, CueColumn::remaining, rowOnShot(1));
    EXPECT_TRUE(containsColour(shot, player, Theme::live()));
    // Cue 8 shows the same medium as the running cue 1 but gets no player in fill(), so a live
    // colour here could not be its own.
    const QRect idle = CueRowPainter::cellRect(layout, CueColumn::remaining, rowOnShot(8));
    EXPECT_FALSE(containsColour(shot, idle, Theme::live()));
}

TEST_F(CueListScreenTest, AGroupHeaderShowsAllItsControls)
{
    fill();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    CueGroupHeaderRow* controls = delegate.openGroupHeader(uuid(20));
    ASSERT_NE(controls, nullptr);
    const QImage shot = grab(window);
    save(shot, "cue-list-group-header.png");
    // The casts give the braces one common type, without which the loop could not deduce its list.
    // geometry() is relative to a control's parent, so comparing it with the row's rectangle holds
    // for direct children of the row.
    for (QWidget* control : {static_cast<QWidget*>(controls->nameField()), static_cast<QWidget*>(controls->modePicker()),
             static_cast<QWidget*>(controls->repeatStepper()), static_cast<QWidget*>(controls->shuffleSwitch()),
             controls->endingBadge(), static_cast<QWidget*>(controls->crossfadeField()),
             static_cast<QWidget*>(controls->outputPicker()), static_cast<QWidget*>(controls->totalLabel()),
             static_cast<QWidget*>(controls->collapseButton())}) {
        SCOPED_TRACE(control->metaObject()->className());
        EXPECT_TRUE(control->isVisible());
        EXPECT_TRUE(controls->rect().contains(control->geometry()));
    }
    // These texts come from the fixture: the repeat count of 3, no single output, and a total of
    // 95.25, which is 60 + 35.25 and so reads 1:35.25.
    EXPECT_EQ(controls->repeatStepper()->text(), QStringLiteral("3×"));
    EXPECT_EQ(controls->outputPicker()->currentText(), QStringLiteral("gemischt"));
    EXPECT_EQ(controls->totalLabel()->text(), QStringLiteral("Σ 1:35.25"));
    // The badge is drawn in the highlight colour.
    const QRect badge(controls->endingBadge()->mapTo(&window, QPoint()), controls->endingBadge()->size());
    EXPECT_TRUE(containsColour(shot, badge, Theme::highlight()));
}

// Every status, kind, clock and warning symbol in its colour, each beside the
// help text its tooltip shows, and one real tooltip over a status symbol.
TEST(CueSymbolGalleryTest, EverySymbolIsDrawnInItsColourWithItsHelp)
{
    // Has to stand before the widgets, since the symbol images below are made at once and would
    // not pick up a theme set later.
    BreezeIcons icons;
    QWidget window;
    window.setPalette(Theme::darkPalette());
    window.setAutoFillBackground(true);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    // The widgets belong to the window as their parent and go with it; the vectors only keep
    // pointers for the colour checks.
    std::vector<std::pair<CueStatusIcon*, CueStatus>> shown;
    int row = 0;
    for (CueStatus status : allCueStatuses) {
        auto* icon = new CueStatusIcon(status, &window);
        icon->setFixedHeight(24);
        grid->addWidget(icon, row, 0);
        auto* text = new QLabel(QStringLiteral("%1 — „%2“").arg(symbolName(status), icon->toolTip()), &window);
        // The row is counted up here and not at the icon, so that icon and text share one. The
        // count goes on through the second loop.
        grid->addWidget(text, row++, 1);
        shown.push_back({icon, status});
    }
    const struct {
        const char* symbol;
        QColor colour;
        const char* help;
    } symbols[] = {
        {"photo", Theme::textSecondary(), "Bild"},
        {"film", Theme::textSecondary(), "Video"},
        {"waveform", Theme::textSecondary(), "Ton"},
        {"globe", Theme::textSecondary(), "Webseite"},
        {"speaker.wave.2.bubble", Theme::textSecondary(), "Fade-Cue"},
        {"stop.circle", Theme::textSecondary(), "Stopp-Cue"},
        {"clock", Theme::highlight(), "Startet um 18:00"},
        {"exclamationmark.triangle.fill", Theme::critical(), "Ziel fehlt – im Inspektor ein neues Ziel wählen"},
    };
    std::vector<std::pair<QLabel*, QColor>> drawn;
    for (const auto& symbol : symbols) {
        auto* icon = new QLabel(&window);
        icon->setPixmap(QPixmap::fromImage(systemSymbolImage(QString::fromUtf8(symbol.symbol), 16, symbol.colour)));
        grid->addWidget(icon, row, 0);
        grid->addWidget(
            new QLabel(QStringLiteral("%1 — %2").arg(QString::fromUtf8(symbol.symbol), QString::fromUtf8(symbol.help)),
                &window),
            row++, 1);
        drawn.push_back({icon, symbol.colour});
    }
    window.move(40, 40);
    // By now the count covers both loops: 14 rows would give 28 * 14 + 80 = 472.
    window.resize(560, 28 * row + 80);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shot = grab(window);
    save(shot, "cue-symbols.png");
    for (const auto& [icon, status] : shown) {
        SCOPED_TRACE(symbolName(status).toStdString());
        EXPECT_TRUE(containsColour(shot, QRect(icon->mapTo(&window, QPoint()), icon->size()), color(status)));
    }
    for (const auto& [icon, colour] : drawn) {
        EXPECT_TRUE(containsColour(shot, QRect(icon->mapTo(&window, QPoint()), icon->size()), colour, 24));
    }

    // A real tooltip over the "paused" symbol.
    CueStatusIcon* paused = shown[1].first;
    // The symbol is the second one of allCueStatuses, so the text expected below holds only while
    // the paused status keeps that place.
    QToolTip::showText(paused->mapToGlobal(paused->rect().center()), paused->toolTip(), paused);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    // A visible tooltip need not be painted yet; the pause lets it reach the screen before the
    // picture.
    QTest::qWait(100);
    QScreen* screen = QGuiApplication::primaryScreen();
    // Starts 20 pixels above and left of the symbol, so that symbol and tooltip are in one
    // picture.
    const QPoint corner = paused->mapToGlobal(QPoint(-20, -20));
    save(screen->grabWindow(0, corner.x(), corner.y(), 360, 90).toImage(), "cue-status-tooltip.png");
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Pausiert"));
    // The tooltip is shared by the whole application and would otherwise lie on the screen when
    // the next picture is taken.
    QToolTip::hideText();
}

} // namespace
} // namespace vorlane
