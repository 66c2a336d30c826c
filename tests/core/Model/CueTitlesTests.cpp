/*
 * Checks the German texts that name a cue or describe a control cue's action. Both are looked up
 * in a project by id, so the fixture fills one with cues that have a name, only a medium, neither,
 * or a medium that no longer exists. Ids that lead nowhere must give a question mark, not an
 * error.
 */
#include "Model/CueTitles.h"

#include "Model/Project.h"
#include "support/EditingProjects.h"

#include <gtest/gtest.h>

#include <limits>

namespace vorlane {
namespace {

using test::uuid;

class CueTitlesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Relies on a new project having at least one output; front() on an empty list would be
        // undefined.
        m_project.outputs.front().name = QStringLiteral("Bühne");
        m_project.media.push_back(Medium{uuid(80), Medium::Kind::video, QStringLiteral("v.mov"), QStringLiteral("Video")});
        addCue(2, u"2"_qs, QString(), uuid(80));
        addCue(3, u"3"_qs, u"Intro"_qs, uuid(80));
        addCue(4, u"4"_qs, QString(), std::nullopt);
        // Shares the number 4 with the cue before it. That does no harm, because labels are found
        // by id.
        addCue(5, u"4"_qs, u"  "_qs, uuid(80));
        // No medium has the id 99, which stands for one that was deleted while the cue still
        // refers to it.
        addCue(6, u"6"_qs, QString(), uuid(99));
        addCue(7, u"7"_qs, u"Abspann\n"_qs, std::nullopt);
        addCue(8, u"\t8"_qs, u"Pause\u00A0\u2003\t"_qs, std::nullopt);
    }

    // Appends straight to the cue list, so the number and name are stored exactly as given, blanks
    // included.
    void addCue(int id, const QString& number, const QString& name, std::optional<QUuid> medium)
    {
        Cue cue(uuid(id), number, medium, std::nullopt);
        cue.name = name;
        m_project.cues.push_back(cue);
    }

    Project m_project;
};

TEST_F(CueTitlesTest, CueLabels)
{
    struct Case {
        int cue;
        QString label;
    };
    // A label is the number followed by the cue's name or, if that is empty, the name of its
    // medium. Blanks at the end are cut after that choice, so cue 5 ends as "Cue 4". The tab in
    // the number of cue 8 is inside the label and stays. No cue has the id 9.
    const Case cases[] = {
        {2, u"Cue 2 Video"_qs},
        {3, u"Cue 3 Intro"_qs},
        {4, u"Cue 4"_qs},
        {5, u"Cue 4"_qs}, // a name of blanks is a name: the medium is not asked
        {6, u"Cue 6"_qs}, // its medium is gone
        {7, u"Cue 7 Abspann\n"_qs}, // line breaks are not trimmed
        {8, u"Cue \t8 Pause"_qs}, // no-break and em spaces and tabs are
        {9, u"Cue ?"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cue);
        EXPECT_EQ(cueLabel(m_project, uuid(c.cue)), c.label);
    }
}

TEST_F(CueTitlesTest, ControlCueTitles)
{
    const QUuid output = m_project.outputs.front().id;
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        CueAction action;
        QString title;
    };
    // The parts come in a fixed order, sound, picture, stop, and those not set are skipped. Levels
    // are held to 0 to 1 before they become percent: 0.125 gives 12.5 and shows as 13, 0.015 gives
    // 1.5 and shows as 2, 7.5 shows as 100. NaN counts as 0. A cue as target appears with its full
    // label, medium name included.
    const Case cases[] = {
        {"stop without target", {StopAction{}}, u"Stopp – kein Ziel"_qs},
        {"stop of an output", {StopAction{StopAction::Output{output}}}, u"Stopp Bühne"_qs},
        {"stop of a deleted output", {StopAction{StopAction::Output{uuid(70)}}}, u"Stopp ?"_qs},
        {"stop of a cue", {StopAction{StopAction::Cue{uuid(3)}}}, u"Stopp Cue 3 Intro"_qs},
        {"stop of a deleted cue", {StopAction{StopAction::Cue{uuid(70)}}}, u"Stopp Cue ?"_qs},
        {"fade with every part", {FadeAction{uuid(2), 0.125, 0.5, 3.0, true}}, u"Fade Cue 2 Video → Ton 13 %, Bild 50 %, Stopp"_qs},
        {"fade of sound and stop", {FadeAction{uuid(2), 0.3, std::nullopt, 3.0, true}}, u"Fade Cue 2 Video → Ton 30 %, Stopp"_qs},
        {"fade with no parts", {FadeAction{uuid(4), std::nullopt, std::nullopt}}, u"Fade Cue 4 → "_qs},
        {"fade without target", {FadeAction{std::nullopt, 0.0}}, u"Fade kein Ziel → Ton 0 %"_qs},
        {"half a percent rounds away from zero", {FadeAction{uuid(4), 0.005, 0.015}}, u"Fade Cue 4 → Ton 1 %, Bild 2 %"_qs},
        {"levels from a file are held to 0…1", {FadeAction{uuid(4), 7.5, -2.0}}, u"Fade Cue 4 → Ton 100 %, Bild 0 %"_qs},
        {"a level that is not a number", {FadeAction{uuid(4), nan, 1e300}}, u"Fade Cue 4 → Ton 0 %, Bild 100 %"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(title(m_project, c.action), c.title);
    }
}

} // namespace
} // namespace vorlane
