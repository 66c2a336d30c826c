/*
 * Checks how the screen picker turns a segment's stored assignment and the connected displays into
 * a list with one selected entry, and what it writes back. Row 0 is the preview, the displays
 * follow, and a stored screen that is missing gets an extra row at the end. The tests plug and
 * unplug screens under a living picker and compare its rows with the routing, which only a choice
 * may change.
 */
#include "Features/OutputSetup/ScreenPicker.h"

#include "OutputSetupFixture.h"
#include "support/EditingProjects.h"
#include "support/Utf8.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::u;

class ScreenPickerTest : public test::ScreensFixture {
protected:
    QStringList texts(const ScreenPicker& picker) const
    {
        QStringList result;
        for (int i = 0; i < picker.count(); ++i) {
            result << picker.itemText(i);
        }
        return result;
    }

    const QUuid segment = test::uuid(7);
};

// With three displays, row n is display n. A fourth one adds a row, but neither building the
// picker nor this update may create an assignment.
TEST_F(ScreenPickerTest, WithoutEntryReadsAsPreviewAndWritesNothing)
{
    ScreenPicker picker(segment, routing, *displays);
    EXPECT_EQ(texts(picker), QStringList({u("Vorschau im Steuerfenster"), u("Steuerung (Steuerbildschirm)"),
                                 u("HDMI-1"), u("HDMI-2")}));
    EXPECT_EQ(picker.currentIndex(), 0);
    EXPECT_EQ(picker.selection(), std::nullopt);
    plug(test::screenFacts(4, "DP-1", QPoint(5760, 0)));
    EXPECT_EQ(picker.count(), 5);
    EXPECT_FALSE(routing.assignment(segment));
}

TEST_F(ScreenPickerTest, ChoosingWritesTheIdentityWithoutSuffix)
{
    ScreenPicker picker(segment, routing, *displays);
    picker.choose(1);
    ASSERT_TRUE(routing.assignment(segment));
    EXPECT_EQ(routing.assignment(segment)->screen, display(1).identity());
    // The row reads "Steuerung (Steuerbildschirm)", but the suffix is for display only; stored
    // with the identity, it would spoil later matching by name.
    EXPECT_EQ(routing.assignment(segment)->screen->name, u("Steuerung"));
    EXPECT_EQ(picker.currentIndex(), 1);

    // The preview is an explicit entry as well.
    picker.choose(0);
    // The assignment exists but holds no screen, unlike a segment without any entry.
    ASSERT_TRUE(routing.assignment(segment));
    EXPECT_EQ(routing.assignment(segment)->screen, std::nullopt);
    EXPECT_TRUE(settings.contains(QString::fromLatin1(OutputRouting::settingsKey)));
}

TEST_F(ScreenPickerTest, UnpluggedScreenAddsItsSelectedDisconnectedEntry)
{
    routing.assign(segment, display(3).identity());
    ScreenPicker picker(segment, routing, *displays);
    EXPECT_EQ(picker.currentIndex(), 3);

    // Attached after the assignment above, so it counts only what the picker itself would write.
    QSignalSpy writes(&routing, &OutputRouting::assignmentsChanged);
    unplug(3);
    // The count stays at four: preview, two remaining displays and the disconnected entry in the
    // row the screen had before.
    EXPECT_EQ(picker.count(), 4);
    EXPECT_EQ(picker.itemText(3), u("HDMI-2 – getrennt"));
    EXPECT_EQ(picker.currentIndex(), 3);
    EXPECT_EQ(writes.count(), 0);

    // Writing it again keeps the stored screen; another choice removes it.
    const std::optional<ScreenIdentity> stored = routing.assignment(segment)->screen;
    picker.choose(3);
    EXPECT_EQ(routing.assignment(segment)->screen, stored);
    picker.choose(2);
    // Nothing refers to the missing screen any more, which leaves the preview and two displays.
    EXPECT_EQ(picker.count(), 3);
    EXPECT_EQ(picker.currentIndex(), 2);
}

TEST_F(ScreenPickerTest, ReplugTurnsTheDisconnectedEntryBackIntoTheDisplay)
{
    routing.assign(segment, display(3).identity());
    // Copied before unplugging, so that exactly the same screen can be plugged in again.
    const ScreenFacts hdmi2 = source->list[2];
    ScreenPicker picker(segment, routing, *displays);
    unplug(3);
    plug(hdmi2);
    EXPECT_EQ(texts(picker).last(), u("HDMI-2"));
    EXPECT_EQ(picker.currentIndex(), 3);
}

TEST_F(ScreenPickerTest, StoredScreenFoundByUuidSelectsTheDisplayUnderItsNewName)
{
    // The UUID matches display 2 while the name is out of date, so the UUID has to decide.
    routing.assign(segment, ScreenIdentity{display(2).uuid, u("Alter Name")});
    ScreenPicker picker(segment, routing, *displays);
    EXPECT_EQ(picker.count(), 4);
    EXPECT_EQ(picker.currentIndex(), 2);
    EXPECT_EQ(picker.selection(), display(2).identity());
    // Only a choice writes the current name.
    EXPECT_EQ(routing.assignment(segment)->screen->name, u("Alter Name"));
}

TEST_F(ScreenPickerTest, StoredScreenWithoutUuidFoundByName)
{
    // Without a UUID the name is the only thing left to match, and it leads to display 2 in row 2.
    routing.assign(segment, ScreenIdentity{std::nullopt, u("HDMI-1")});
    ScreenPicker picker(segment, routing, *displays);
    EXPECT_EQ(picker.currentIndex(), 2);
}

TEST(ScreenPickerEntries, WithoutDisplaysListsOnlyPreviewAndDisconnectedScreen)
{
    // entries() works on plain values, so no picker or routing is needed here. With no assignment
    // and no displays, only the preview remains.
    EXPECT_EQ(ScreenPicker::entries(std::nullopt, {}).entries.size(), 1U);
    const ScreenIdentity gone{u("X"), u("Beamer")};
    const ScreenPicker::Entries entries = ScreenPicker::entries(OutputAssignment{gone}, {});
    ASSERT_EQ(entries.entries.size(), 2U);
    EXPECT_EQ(entries.entries[1], (ScreenPicker::Entry{u("Beamer – getrennt"), gone}));
    EXPECT_EQ(entries.selected, 1);
}

} // namespace
} // namespace vorlane
