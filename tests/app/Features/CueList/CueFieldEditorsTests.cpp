/*
 * Checks the editors in a cue row: output, duration, wait after the cue, and follow action. Each
 * test builds a row model, hands it to an editor together with a handler, acts on the widget as a
 * user would, and reads the edits that the handler collected. The editors report a change and do
 * not write the model themselves, so the tests compare lists of edits rather than cues. Choosing
 * the value a cue already has still sends an edit, since a selection of several cues relies on it.
 */
#include "Features/CueList/CueFieldEditors.h"

#include "UI/DurationField.h"
#include "support/EditingProjects.h"
#include "support/QtPrinters.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::uuid;

// Builds three situations from two arguments. Without a kind the cue refers to no medium; with a
// kind and mediumPresent it has one; with a kind but mediumPresent false it refers to a medium
// that the model does not hold.
CueRowModel modelWith(std::optional<Medium::Kind> kind, bool mediumPresent = true)
{
    // The cue plays on uuid(30), which is the first of the two outputs below, so a picker starts
    // on "Bühne".
    CueRowModel model{Cue(uuid(1), QStringLiteral("1"), kind ? std::optional(uuid(10)) : std::nullopt, uuid(30))};
    if (kind && mediumPresent) {
        model.medium = test::medium(10, *kind);
    }
    model.outputs = {OutputDefinition(uuid(30), QStringLiteral("Bühne"), std::nullopt),
        OutputDefinition(uuid(31), QStringLiteral("Foyer"), std::nullopt)};
    return model;
}

struct EditLog {
    // The handler captures this log by address, so the log must stay in place and outlive every
    // editor that was given the handler.
    CueEditHandler handler()
    {
        return [this](const CueEdit& edit) { edits.push_back(edit); };
    }
    std::vector<CueEdit> edits;
};

// Replaces the whole text and commits with Return. Without the selection the keys would be added
// to the old text, and without Return the field would not yet commit.
void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

TEST(CueOutputPickerTest, ASoundCueShowsADashAndOthersPickAnOutput)
{
    EditLog log;
    // A sound has no picture to place, so the cell holds a label and comboBox() returns null.
    CueOutputPicker sound(modelWith(Medium::Kind::audio), log.handler());
    EXPECT_EQ(sound.comboBox(), nullptr);
    ASSERT_NE(sound.findChild<QLabel*>(), nullptr);
    EXPECT_EQ(sound.findChild<QLabel*>()->text(), QStringLiteral("–"));

    CueOutputPicker video(modelWith(Medium::Kind::video), log.handler());
    ASSERT_NE(video.comboBox(), nullptr);
    EXPECT_EQ(video.comboBox()->count(), 2);
    EXPECT_EQ(video.comboBox()->currentText(), QStringLiteral("Bühne"));
    // The output it has already is sent too: with several cues selected,
    // that is how it reaches the others.
    Q_EMIT video.comboBox()->activated(0);
    // The signal is emitted by hand because QComboBox sends activated only for a choice by the
    // user, not when code sets the index.
    Q_EMIT video.comboBox()->activated(1);
    ASSERT_EQ(log.edits.size(), 2u);
    // The entry's data carries the output's ID, and the edit must hold that ID rather than the
    // index or the name.
    EXPECT_EQ(log.edits[0], (CueEdit{CueEdit::Output{video.comboBox()->itemData(0).toUuid()}}));
    EXPECT_EQ(log.edits[1], (CueEdit{CueEdit::Output{uuid(31)}}));

    // A cue whose output is gone chooses nothing until the operator does.
    CueRowModel lost = modelWith(Medium::Kind::image);
    // An ID that is in neither of the two outputs. Index -1 then shows an empty picker, instead of
    // a first output that the cue does not use.
    lost.cue.outputID = uuid(39);
    CueOutputPicker picker(lost, log.handler());
    EXPECT_EQ(picker.comboBox()->currentIndex(), -1);
    Q_EMIT picker.comboBox()->activated(0);
    // The log is shared with the video picker above, so its two edits plus this one make three.
    EXPECT_EQ(log.edits.size(), 3u);
}

TEST(CueDurationCellTest, ShowsADashGreyTextOrAFieldWithTheKindsRange)
{
    using Kind = DurationCell::Kind;
    // The two limits count only for editable rows; the zeros in the other rows are fillers that
    // nothing compares.
    struct Case {
        const char* label;
        std::optional<Medium::Kind> medium;
        bool mediumPresent;
        std::optional<double> duration;
        Kind kind;
        const char* text;
        double lower;
        double upper;
    };
    const Case cases[] = {
        {"length not read yet", Medium::Kind::video, true, std::nullopt, Kind::unknown, "–", 0, 0},
        {"control cue", std::nullopt, false, 3.0, Kind::readOnly, "0:03.00", 0, 0},
        {"medium gone", Medium::Kind::video, false, 0.0, Kind::readOnly, "0:00.00", 0, 0},
        {"image", Medium::Kind::image, true, 5.0, Kind::editable, "0:05.00", 0.1, 3600},
        {"web page", Medium::Kind::web, true, 5.0, Kind::editable, "0:05.00", 0.1, 3600},
        {"video", Medium::Kind::video, true, 90.5, Kind::editable, "1:30.50", 0, 86400},
        {"sound", Medium::Kind::audio, true, 12.0, Kind::editable, "0:12.00", 0, 86400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CueRowModel model = modelWith(c.medium, c.mediumPresent);
        model.duration = c.duration;
        // The same model is checked twice, first as the plain cell description and then as the
        // widget, so that the two cannot drift apart.
        const DurationCell cell = durationCell(model);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.text, QString::fromUtf8(c.text));
        EXPECT_EQ(cell.help, QString());
        if (c.kind == Kind::editable) {
            EXPECT_DOUBLE_EQ(cell.lower, c.lower);
            EXPECT_DOUBLE_EQ(cell.upper, c.upper);
        }

        EditLog log;
        CueDurationField field(model, log.handler(), std::nullopt);
        // Exactly one of field and label exists. Code that uses either must test for null first,
        // as the branch below does.
        EXPECT_EQ(field.field() != nullptr, c.kind == Kind::editable);
        EXPECT_EQ(field.label() != nullptr, c.kind != Kind::editable);
        if (field.label()) {
            EXPECT_EQ(field.label()->text(), QString::fromUtf8(c.text));
        } else {
            // The limits must reach the input widget too, since that is where a typed value is
            // held to the range.
            EXPECT_DOUBLE_EQ(field.field()->lower(), c.lower);
            EXPECT_DOUBLE_EQ(field.field()->upper(), c.upper);
        }
    }
}

TEST(CueDurationCellTest, ALengthThatCannotBeReadSaysSoInsteadOfLookingMeasured)
{
    // The text stays a dash in every row, and only the help tells a length that is still unread
    // from one that failed.
    struct Case {
        std::optional<MediaLengthState> failure;
        const char* help;
    };
    const Case cases[] = {
        {std::nullopt, ""},
        {MediaLengthState::unreadable, "Länge nicht lesbar"},
        {MediaLengthState::missing, "Medium fehlt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.help);
        CueRowModel model = modelWith(Medium::Kind::video);
        model.lengthFailure = c.failure;
        EXPECT_EQ(durationCell(model).text, QStringLiteral("–"));
        EXPECT_EQ(durationCell(model).help, QString::fromUtf8(c.help));
        // An empty handler is enough here, because a label cannot be edited and never sends
        // anything.
        CueDurationField field(model, {}, std::nullopt);
        ASSERT_NE(field.label(), nullptr);
        EXPECT_EQ(field.label()->toolTip(), QString::fromUtf8(c.help));
    }
}

TEST(CueDurationCellTest, EachTypedChangeSendsOneEditAndUnreadableTextNone)
{
    // When no value is sent, the text must be unreadable and the field must return to its old
    // value of 10 seconds.
    struct Case {
        const char* typed;
        std::optional<double> sent;
        const char* shown;
    };
    const Case cases[] = {
        {"1:30", 90.0, "1:30.00"},
        {"1:60", std::nullopt, "0:10.00"}, // no such time: the old value comes back
        {"zehn", std::nullopt, "0:10.00"},
        {"0:10", 10.0, "0:10.00"},         // the value it has: sent for the other selected cues
        {"0", 0.1, "0:00.10"},             // held to the still range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        CueRowModel model = modelWith(Medium::Kind::image);
        model.duration = 10.0;
        EditLog log;
        CueDurationField field(model, log.handler(), std::nullopt);
        // The time field wraps an ordinary line edit, and the keys have to go to that inner
        // widget.
        QLineEdit* text = field.field()->findChild<QLineEdit*>();
        type(text, QString::fromUtf8(c.typed));
        if (c.sent) {
            // An assertion, so that a missing edit stops the test before the first element is
            // read.
            ASSERT_EQ(log.edits.size(), 1u);
            EXPECT_EQ(log.edits[0], (CueEdit{CueEdit::Duration{*c.sent}}));
        } else {
            EXPECT_TRUE(log.edits.empty());
        }
        // The field shows the value as it was taken, not as it was typed: "0" is raised to the
        // still image minimum of 0.1 and appears as "0:00.10".
        EXPECT_EQ(text->text(), QString::fromUtf8(c.shown));
    }
}

TEST(CuePostWaitFieldTest, IsEditableOnlyWhereItAppliesAndSaysWhy)
{
    CueRowModel model = modelWith(Medium::Kind::video);
    model.cue.postWait = 2;
    model.postWaitApplies = true;
    EditLog log;
    // The last argument is the step of the field, which is read back below.
    CuePostWaitField applies(model, log.handler(), 0.5);
    EXPECT_TRUE(applies.field()->isEnabled());
    EXPECT_EQ(applies.toolTip(), QStringLiteral("Der nächste Cue startet so viele Sekunden nach diesem"));
    EXPECT_EQ(applies.field()->step(), 0.5);
    // A plain number is read as seconds. 4000 is above the limit, so the edit carries 3600.
    type(applies.field()->findChild<QLineEdit*>(), QStringLiteral("4000"));
    ASSERT_EQ(log.edits.size(), 1u);
    EXPECT_EQ(log.edits[0], (CueEdit{CueEdit::PostWait{3600}}));

    model.postWaitApplies = false;
    // The stored wait of 2 stays in the model; only the flag decides whether the field can be
    // used.
    CuePostWaitField inert(model, log.handler(), std::nullopt);
    EXPECT_FALSE(inert.field()->isEnabled());
    EXPECT_EQ(inert.toolTip(), QStringLiteral("Wirkt nur bei „Mit nächstem starten“ außerhalb von Gruppen"));
    // The cell description and the widget must give the same reason.
    EXPECT_EQ(postWaitCell(model).help, inert.toolTip());
}

TEST(CueFollowPickerTest, InsideAGroupShowsWeiterNachEndeGreyedExceptOnTheLastCue)
{
    // The stored action and the shown one differ inside a group, where the flag wins: hold and
    // continueWithNext both appear as "Weiter nach Ende". The flag is false for a cue that keeps
    // its own choice.
    struct Case {
        FollowAction stored;
        bool setByGroup;
        const char* shown;
        bool enabled;
    };
    const Case cases[] = {
        {FollowAction::hold, false, "Halten", true},
        {FollowAction::continueWithNext, false, "Mit nächstem starten", true},
        {FollowAction::hold, true, "Weiter nach Ende", false},
        {FollowAction::continueWithNext, true, "Weiter nach Ende", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        CueRowModel model = modelWith(Medium::Kind::video);
        model.cue.followAction = c.stored;
        model.followIsSetByGroup = c.setByGroup;
        CueFollowPicker picker(model, {});
        EXPECT_EQ(picker.comboBox()->currentText(), QString::fromUtf8(c.shown));
        EXPECT_EQ(picker.comboBox()->isEnabled(), c.enabled);
        EXPECT_EQ(picker.toolTip(),
            c.setByGroup ? QStringLiteral("In einer Gruppe geht es immer weiter nach Ende; der letzte Cue bestimmt, "
                                          "was nach der Gruppe passiert.")
                         : QStringLiteral("Was nach dem Cue passiert"));
    }
    // The order matters, since the signals below choose entries by index: 0 is hold and 2 is
    // continueWithNext.
    const QStringList entries{QStringLiteral("Halten"), QStringLiteral("Weiter nach Ende"),
        QStringLiteral("Mit nächstem starten")};
    EditLog log;
    CueFollowPicker picker(modelWith(Medium::Kind::video), log.handler());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(picker.comboBox()->itemText(i), entries[i]);
    }
    Q_EMIT picker.comboBox()->activated(0); // "Halten" already: sent for the other selected cues
    Q_EMIT picker.comboBox()->activated(2);
    ASSERT_EQ(log.edits.size(), 2u);
    EXPECT_EQ(log.edits[0], (CueEdit{CueEdit::FollowAction{FollowAction::hold}}));
    EXPECT_EQ(log.edits[1], (CueEdit{CueEdit::FollowAction{FollowAction::continueWithNext}}));
}

} // namespace
} // namespace vorlane
