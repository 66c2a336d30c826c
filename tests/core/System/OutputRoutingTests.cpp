/*
 * Checks how output segments are matched to connected screens, how missing entries are filled in,
 * and how the table of entries is kept in the settings. Small builders with numbered ids let a
 * case name its segments directly. Matching comes first, then the queries on segments and outputs,
 * then the proposals that proposeMissing stores. The last tests cover the change signal, the
 * stored JSON and what a new routing reads from it. An entry without a screen means a preview and
 * differs from having no entry, a difference several tests rely on.
 */
#include "System/OutputRouting.h"

#include "Foundation/Json.h"
#include "support/JsonTestSupport.h"
#include "support/SampleValues.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::json;

// Pads n to twelve decimal digits, so routedId(12) ends in 000000000012. That is a valid last
// group of a UUID as long as n is not negative and has at most twelve digits.
QUuid routedId(int n)
{
    return QUuid::fromString(QStringLiteral("EEEEEEEE-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// The uuids are held as text and need not have the form of a UUID. Only kControl has the control
// flag set; the other two are external screens.
const Display kControl{1, QStringLiteral("eDP-1"), QStringLiteral("U-CONTROL"), true};
const Display kHdmi{2, QStringLiteral("HDMI-1"), QStringLiteral("U-HDMI"), false};
const Display kPort{3, QStringLiteral("DP-1"), QStringLiteral("U-PORT"), false};

using test::kKeystone;

// An output on its default surface: its one segment has the output's id.
OutputDefinition single(int n)
{
    return OutputDefinition(routedId(n), QStringLiteral("Ausgang %1").arg(n));
}

// A two-screen wall whose segments are n + 1 and n + 2.
OutputDefinition wall(int n)
{
    // The segments have ids of their own, so none carries the wall's id. wall(10) uses 10, 11 and
    // 12, and other outputs of the same case must keep clear of these. Each segment covers half
    // the width, 1920 of 3840 pixels.
    return OutputDefinition(routedId(n), QStringLiteral("Wand"),
        OutputSurface{PixelSize{3840, 1080}, SurfaceKind::videoWall,
            {OutputSegment{routedId(n + 1), QString(), Rect{0, 0, 0.5, 1}, {}, std::nullopt},
                OutputSegment{routedId(n + 2), QString(), Rect{0.5, 0, 0.5, 1}, {}, std::nullopt}},
            BezelCompensation{}, std::nullopt});
}

// Takes the output by value and returns the changed copy, so a call can stand directly in a list
// of outputs. The corner pin is tied to the display's identity, not its number, and proposals
// takes it as a wish for that screen.
OutputDefinition calibrated(OutputDefinition output, const Display& display)
{
    output.setCornerPin(kKeystone, display.identity(), std::nullopt);
    return output;
}

// Gives each test a settings file in a folder of its own, so no entry passes from one test to the
// next. m_dir must stay declared before m_settings: the file name comes from the folder, and on
// destruction the settings are written before the folder is removed.
class OutputRoutingTest : public testing::Test {
protected:
    QString fileName() const { return m_dir.filePath(QStringLiteral("Vorlane.conf")); }
    QSettings& settings() { return m_settings; }

    QTemporaryDir m_dir;
    QSettings m_settings{fileName(), QSettings::IniFormat};
};

TEST(ScreenIdentityMatchTest, UuidFirstThenName)
{
    // Shares its name with kHdmi and comes last in the list. The uuid U-TWIN must therefore find
    // display 4 although display 2 already fits by name, while the name alone finds display 2.
    const Display twin{4, QStringLiteral("HDMI-1"), QStringLiteral("U-TWIN"), false};
    const std::vector<Display> displays{kControl, kHdmi, kPort, twin};
    struct Case {
        const char* name;
        ScreenIdentity screen;
        std::optional<quint32> display;
    };
    const Case cases[] = {
        {"by uuid", {QStringLiteral("U-PORT"), QStringLiteral("anders")}, 3},
        {"by uuid before an earlier name", {QStringLiteral("U-TWIN"), QStringLiteral("HDMI-1")}, 4},
        {"uuid changed, name kept", {QStringLiteral("U-OLD"), QStringLiteral("DP-1")}, 3},
        {"no uuid: by name, first of two", {std::nullopt, QStringLiteral("HDMI-1")}, 2},
        {"neither", {QStringLiteral("U-OLD"), QStringLiteral("VGA-1")}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Display> found = match(c.screen, displays);
        // Compares only the number, which is unique in this list; an empty optional stands for no
        // match.
        EXPECT_EQ(found ? std::optional<quint32>(found->id) : std::nullopt, c.display);
    }
    EXPECT_EQ(match(kHdmi.identity(), {}), std::nullopt);
}

// A segment counts as disconnected only if its entry names a screen that is not among the
// displays. A preview and a missing entry both give no display and no disconnection.
TEST_F(OutputRoutingTest, DisplayAndDisconnectionOfASegment)
{
    OutputRouting routing(settings());
    routing.assign(routedId(1), kHdmi.identity());
    routing.assign(routedId(2), std::nullopt);
    routing.assign(routedId(3), ScreenIdentity{QStringLiteral("U-GONE"), QStringLiteral("VGA-1")});
    const std::vector<Display> displays{kControl, kHdmi};
    struct Case {
        const char* name;
        QUuid segment;
        std::optional<Display> display;
        bool isDisconnected;
    };
    const Case cases[] = {
        {"connected", routedId(1), kHdmi, false},
        {"preview", routedId(2), std::nullopt, false},
        {"screen not connected", routedId(3), std::nullopt, true},
        {"no entry", routedId(4), std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(routing.display(c.segment, displays), c.display);
        EXPECT_EQ(routing.isDisconnected(c.segment, displays), c.isDisconnected);
    }
    // display and isDisconnected answer alike for these two segments; only assignment tells the
    // preview entry from the missing one.
    EXPECT_EQ(routing.assignment(routedId(2)), OutputAssignment{});
    EXPECT_EQ(routing.assignment(routedId(4)), std::nullopt);
}

// One segment without an entry is enough to report the whole output. wall(10) has an entry for 11
// but none for 12 and is reported; wall(20) has both, one of them a preview, and is not. The
// result keeps the order in which the outputs were given.
TEST_F(OutputRoutingTest, UnassignedOutputsHaveASegmentWithoutEntry)
{
    OutputRouting routing(settings());
    routing.assign(routedId(1), std::nullopt); // a preview entry counts as assigned
    routing.assign(routedId(11), kHdmi.identity());
    routing.assign(routedId(21), kPort.identity());
    routing.assign(routedId(22), std::nullopt);
    const std::vector<OutputDefinition> unassigned = routing.unassigned({single(1), wall(10), wall(20), single(2)});
    ASSERT_EQ(unassigned.size(), 2u);
    EXPECT_EQ(unassigned[0].id, routedId(10));
    EXPECT_EQ(unassigned[1].id, routedId(2));

    // Without segments an output stands for its primary segment, the output's id.
    OutputDefinition empty = single(1);
    empty.surface.segments.clear();
    // The preview entry of routedId(1) from above covers the output, although it no longer has a
    // segment with that id.
    EXPECT_TRUE(routing.unassigned({empty}).empty());
}

struct ProposalCase {
    const char* name;
    // Entries present before the proposal, by segment; an empty optional is a preview entry.
    std::vector<std::pair<QUuid, std::optional<ScreenIdentity>>> table;
    std::vector<Display> displays;
    std::vector<OutputDefinition> outputs;
    std::optional<QString> legacyName;
    // The expected proposals by segment. An empty optional is a proposal too: the segment shall
    // run as a preview.
    OutputRouting::Proposals proposals;
    // What proposeMissing must return. In these cases it is false exactly where a single output is
    // given, even a wall with two segments.
    bool shouldReview;
};

// Segments are served in the order of their outputs, and free external screens in display order. A
// calibrated output gets its own screen if that is still free: with HDMI-1 and DP-1 free and
// outputs 1 and 3 both calibrated for HDMI-1, output 1 gets HDMI-1, output 2 gets DP-1 and output
// 3 is left with a preview. When no external screen is free at the start, the first segment falls
// back to the control screen.
TEST_F(OutputRoutingTest, Proposals)
{
    // No display has this uuid, so match falls back to the name and finds kHdmi, which then counts
    // as taken.
    const ScreenIdentity renamedUuid{QStringLiteral("U-OLD"), QStringLiteral("HDMI-1")};
    const ProposalCase cases[] = {
        {"no displays: every segment runs as a preview", {}, {}, {single(1), wall(10)}, std::nullopt,
            {{routedId(1), std::nullopt}, {routedId(11), std::nullopt}, {routedId(12), std::nullopt}}, true},
        {"only the control screen: the very first segment takes it", {}, {kControl}, {wall(10), single(1)},
            std::nullopt, {{routedId(11), kControl.identity()}, {routedId(12), std::nullopt}, {routedId(1), std::nullopt}}, true},
        {"one external screen for two outputs", {}, {kControl, kHdmi}, {single(1), single(2)}, std::nullopt,
            {{routedId(1), kHdmi.identity()}, {routedId(2), std::nullopt}}, true},
        {"one external screen for one output is routed silently", {}, {kControl, kHdmi}, {single(1)}, std::nullopt,
            {{routedId(1), kHdmi.identity()}}, false},
        {"external screens in display order", {}, {kHdmi, kControl, kPort}, {single(1), single(2), single(3)},
            std::nullopt, {{routedId(1), kHdmi.identity()}, {routedId(2), kPort.identity()}, {routedId(3), std::nullopt}}, true},
        {"the legacy screen goes first", {}, {kControl, kHdmi, kPort}, {wall(10)}, QStringLiteral("DP-1"),
            {{routedId(11), kPort.identity()}, {routedId(12), kHdmi.identity()}}, false},
        {"an unknown legacy name changes nothing", {}, {kControl, kHdmi, kPort}, {single(1)},
            QStringLiteral("VGA-1"), {{routedId(1), kHdmi.identity()}}, false},
        {"a calibrated device finds its screen before earlier free ones", {}, {kControl, kHdmi, kPort},
            {single(1), calibrated(single(2), kPort)}, std::nullopt,
            {{routedId(1), kHdmi.identity()}, {routedId(2), kPort.identity()}}, true},
        {"the calibrated screen is no longer free for later segments", {}, {kControl, kHdmi, kPort},
            {calibrated(single(1), kHdmi), single(2), calibrated(single(3), kHdmi)}, std::nullopt,
            {{routedId(1), kHdmi.identity()}, {routedId(2), kPort.identity()}, {routedId(3), std::nullopt}}, true},
        {"a calibration can name the control screen", {}, {kControl, kHdmi}, {single(1), calibrated(single(2), kControl)},
            std::nullopt, {{routedId(1), kHdmi.identity()}, {routedId(2), kControl.identity()}}, true},
        {"a screen of another project's entry is taken", {{routedId(90), kHdmi.identity()}}, {kControl, kHdmi, kPort},
            {single(1), calibrated(single(2), kHdmi)}, std::nullopt,
            {{routedId(1), kPort.identity()}, {routedId(2), std::nullopt}}, true},
        {"an entry whose uuid changed still takes its screen by name", {{routedId(90), renamedUuid}}, {kControl, kHdmi},
            {single(1)}, std::nullopt, {{routedId(1), kControl.identity()}}, false},
        {"the control-screen fallback ignores the entries", {{routedId(90), kControl.identity()}}, {kControl},
            {single(1), single(2)}, std::nullopt, {{routedId(1), kControl.identity()}, {routedId(2), std::nullopt}}, true},
        {"segments with entries, previews too, get no proposal", {{routedId(11), std::nullopt}, {routedId(1), kPort.identity()}},
            {kControl, kHdmi, kPort}, {wall(10), single(1), single(2)}, std::nullopt,
            {{routedId(12), kHdmi.identity()}, {routedId(2), std::nullopt}}, true},
    };
    for (const ProposalCase& c : cases) {
        SCOPED_TRACE(c.name);
        OutputRouting::Table table;
        for (const auto& [segment, screen] : c.table) {
            table.insert(segment, OutputAssignment{screen});
        }
        OutputRouting routing(settings());
        // Replaces the whole table, including what the previous case left in the shared settings.
        routing.setAssignments(table);
        // Must be asked before proposeMissing, which gives every segment an entry and leaves
        // nothing to propose.
        EXPECT_EQ(routing.proposals(c.outputs, c.displays, c.legacyName), c.proposals);

        EXPECT_EQ(routing.proposeMissing(c.outputs, c.displays, c.legacyName), c.shouldReview);
        for (auto proposal = c.proposals.cbegin(); proposal != c.proposals.cend(); ++proposal) {
            EXPECT_EQ(routing.assignment(proposal.key()), OutputAssignment{proposal.value()});
        }
        // The sum holds only if the proposals add new keys and no earlier entry is lost: in the
        // last case 2 entries and 2 proposals make 4.
        EXPECT_EQ(routing.assignments().size(), table.size() + c.proposals.size());
        // Segments left without a screen were stored as previews, so they count as assigned and
        // are not proposed again.
        EXPECT_TRUE(routing.unassigned(c.outputs).empty());
    }
}

// Segment 1 keeps its preview although external screens are free: an entry without a screen is a
// choice, not a gap to fill.
TEST_F(OutputRoutingTest, ProposeMissingChangesNothingWhenEverySegmentHasAnEntry)
{
    OutputRouting routing(settings());
    routing.assign(routedId(1), std::nullopt);
    routing.assign(routedId(2), kHdmi.identity());
    QSignalSpy changes(&routing, &OutputRouting::assignmentsChanged);
    EXPECT_FALSE(routing.proposeMissing({single(1), single(2)}, {kControl, kHdmi, kPort}, std::nullopt));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(routing.proposals({single(1), single(2)}, {kControl, kHdmi, kPort}, std::nullopt).isEmpty());
}

TEST_F(OutputRoutingTest, NotifiesOnRealChangesOfTheTableAndOnEveryAssign)
{
    OutputRouting routing(settings());
    QSignalSpy changes(&routing, &OutputRouting::assignmentsChanged);
    const OutputRouting::Table table{{routedId(1), OutputAssignment{kHdmi.identity()}}};

    routing.setAssignments(table);
    EXPECT_EQ(changes.count(), 1);
    routing.setAssignments(table);
    EXPECT_EQ(changes.count(), 1);
    // The same key with another value, a preview in place of HDMI-1, counts as a change.
    routing.setAssignments(OutputRouting::Table{{routedId(1), OutputAssignment{}}});
    EXPECT_EQ(changes.count(), 2);

    // assign notifies and saves even when the entry is the same.
    settings().remove(QLatin1StringView(OutputRouting::settingsKey));
    // Segment 1 is a preview already. The key was removed just before, so finding it again shows
    // that this call wrote the table.
    routing.assign(routedId(1), std::nullopt);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_TRUE(settings().contains(QLatin1StringView(OutputRouting::settingsKey)));

    // Without displays both segments become previews, and storing each one signals once: 3 + 2 =
    // 5.
    routing.proposeMissing({single(2), single(3)}, {}, std::nullopt);
    EXPECT_EQ(changes.count(), 5); // one per stored proposal
}

TEST_F(OutputRoutingTest, TableSurvivesARestartInTheSettings)
{
    {
        OutputRouting routing(settings());
        routing.assign(routedId(1), kHdmi.identity());
        routing.assign(routedId(2), std::nullopt);
        routing.assign(routedId(3), ScreenIdentity{std::nullopt, QStringLiteral("Beamer")});
        // setAssignments replaces the table, so the new entry goes into a copy of the current one;
        // a table with segment 4 alone would drop the other three.
        routing.setAssignments([&] {
            OutputRouting::Table table = routing.assignments();
            table.insert(routedId(4), OutputAssignment{kPort.identity()});
            return table;
        }());
    }
    // QSettings objects on the same file share their changes within a process, so no sync is
    // needed before reading.
    QSettings reopened(fileName(), QSettings::IniFormat);
    const QVariant stored = reopened.value(QStringLiteral("outputRouting"));
    ASSERT_EQ(stored.typeId(), QMetaType::QByteArray);
    const QJsonObject object = QJsonDocument::fromJson(stored.toByteArray()).object();
    // A missing key would give an undefined value, which is not equal to an empty object. The
    // check therefore also shows that the preview was written, under the id in upper case.
    EXPECT_EQ(object.value(QStringLiteral("EEEEEEEE-0000-0000-0000-000000000002")), QJsonObject());
    EXPECT_EQ(object.value(QStringLiteral("EEEEEEEE-0000-0000-0000-000000000001")),
        json(R"({"screen": {"uuid": "U-HDMI", "name": "HDMI-1"}})"));

    const OutputRouting restored(reopened);
    EXPECT_EQ(restored.assignments(), (OutputRouting::Table{
                                          {routedId(1), OutputAssignment{kHdmi.identity()}},
                                          {routedId(2), OutputAssignment{}},
                                          {routedId(3), OutputAssignment{ScreenIdentity{std::nullopt, QStringLiteral("Beamer")}}},
                                          {routedId(4), OutputAssignment{kPort.identity()}},
                                      }));
}

TEST_F(OutputRoutingTest, UnusableStoredTableStartsEmptyAndIsReplacedOnSave)
{
    // One bad part makes the whole table unusable: broken JSON, an array in place of an object, a
    // key that is no UUID, a screen without a name, or a value of the wrong type.
    const QVariant values[] = {
        QByteArray("not json"),
        QByteArray(R"(["EEEEEEEE-0000-0000-0000-000000000001", {}])"),
        QByteArray(R"({"segment": {}})"),
        QByteArray(R"({"EEEEEEEE-0000-0000-0000-000000000001": {"screen": {"uuid": "U"}}})"),
        QStringLiteral("{}"), // text, not bytes
    };
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        // Has to be stored before the routing is built, since the routing takes its table from the
        // settings.
        settings().setValue(QStringLiteral("outputRouting"), value);
        OutputRouting routing(settings());
        EXPECT_TRUE(routing.assignments().isEmpty());
        routing.assign(routedId(1), kHdmi.identity());
        // A second routing on the same settings sees just the new entry, so the save replaced the
        // unusable value.
        EXPECT_EQ(OutputRouting(settings()).assignments().size(), 1);
    }
}

TEST(OutputAssignmentTest, PreviewIsTheEmptyObject)
{
    EXPECT_EQ(test::written(OutputAssignment{}), QJsonObject());
    EXPECT_EQ(decodeOutputAssignment(JsonReader(json("{}"))), OutputAssignment{});
    const OutputAssignment noUuid{ScreenIdentity{std::nullopt, QStringLiteral("HDMI-1")}};
    // A missing uuid is left out of the object rather than written as null or as empty text.
    EXPECT_EQ(test::written(noUuid), json(R"({"screen": {"name": "HDMI-1"}})"));
    EXPECT_EQ(decodeOutputAssignment(JsonReader(test::written(noUuid))), noUuid);
    // An empty uuid is not the same as none. The inner parentheses are needed because the macro
    // would otherwise split its arguments at the comma between the braces.
    EXPECT_NE(noUuid, (OutputAssignment{ScreenIdentity{QString(), QStringLiteral("HDMI-1")}}));
}

} // namespace
} // namespace vorlane
