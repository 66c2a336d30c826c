/*
 * Checks the list that RemoteCue::list derives from a show: the kind, order and group of its
 * entries, their JSON form and the way back through decodeRemoteCue. Each test fills a ShowBuilder
 * and compares fields or encoded bytes. Cues and groups are found again by the testID of their
 * name.
 */
#include "Remote/RemoteCue.h"

#include "Foundation/Json.h"
#include "Foundation/Uuid.h"
#include "Remote/RemoteAPI.h"

#include "support/JsonTestSupport.h"
#include "support/QtPrinters.h"
#include "support/ShowBuilder.h"

#include <gtest/gtest.h>

namespace vorlane::test {
namespace {

// The text returned at the end is no kind, so a cue left out of the list fails the comparison
// visibly.
QString kindOf(const std::vector<RemoteCue>& list, const QString& name)
{
    for (const RemoteCue& cue : list) {
        if (cue.id == testID(name)) {
            return cue.kind;
        }
    }
    return QStringLiteral("<not listed>");
}

TEST(RemoteCueTest, KindsFollowTheActionThenTheMedium)
{
    ShowBuilder show;
    show.image("image");
    show.video("video");
    show.sound("sound");
    show.web("web");
    show.control("empty control");
    show.control("stop", CueAction{StopAction{}});
    show.missing("missing video");
    show.image("image with action").action = CueAction{FadeAction{}};

    const std::vector<RemoteCue> list = RemoteCue::list(show.show());
    const std::pair<const char*, const char*> cases[] = {
        {"image", "image"},
        {"video", "video"},
        {"sound", "audio"},
        {"web", "web"},
        {"empty control", "control"},
        {"stop", "control"},
        {"missing video", "control"},
        {"image with action", "control"},
    };
    // Looking cues up by name would not notice a surplus entry; the size does.
    ASSERT_EQ(list.size(), std::size(cases));
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(kindOf(list, QString::fromUtf8(name)), QLatin1StringView(kind));
    }
}

TEST(RemoteCueTest, ListFollowsTheCueOrderWithTheFirstGroupThatHoldsEachCue)
{
    ShowBuilder show;
    for (const char* name : {"A", "B", "C", "D"}) {
        show.image(QString::fromUtf8(name));
    }
    // "late" is added first, so B, which is in both groups, gets "late", while A is in "early"
    // alone and D in none.
    show.group("late", "B", "C").group("early", "A", "B");
    show.show().cues[2].title = QStringLiteral("Begrüßung");
    show.show().cues[2].number = QStringLiteral("3.1");

    const std::vector<RemoteCue> list = RemoteCue::list(show.show());
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].groupID, testID("early"));
    EXPECT_EQ(list[1].groupID, testID("late")) << "in two groups: the first of the show's groups";
    EXPECT_EQ(list[2].groupID, testID("late"));
    EXPECT_EQ(list[3].groupID, std::nullopt);

    // Comparing bytes also fixes the sorted keys and the unescaped umlauts. D has no group, so its
    // groupID key is left out and not written as null.
    EXPECT_EQ(RemoteAPI::encoded(list[2]),
        QStringLiteral(R"({"groupID":"%1","id":"%2","kind":"image","number":"3.1","title":"Begrüßung"})")
            .arg(uuidText(testID("late")), uuidText(testID("C")))
            .toUtf8());
    EXPECT_EQ(RemoteAPI::encoded(list[3]),
        QStringLiteral(R"({"id":"%1","kind":"image","number":"D","title":"D"})").arg(uuidText(testID("D"))).toUtf8());
    EXPECT_EQ(RemoteAPI::encoded(RemoteCue::list(CueShow{})), QByteArray("[]"));
}

TEST(RemoteCueTest, ReadsBackWhatItWrites)
{
    ShowBuilder show;
    show.image("A");
    show.sound("B");
    show.group("G", "A", "A");
    for (const RemoteCue& cue : RemoteCue::list(show.show())) {
        EXPECT_EQ(decodeRemoteCue(JsonReader(toJsonValue(cue))), cue);
    }
    // The first object has an id that is no UUID, the second a valid id but no kind, hence two
    // different errors.
    EXPECT_EQ(decodingFailure(json(R"({"id":"not an id","number":"1","title":"A","kind":"image"})"), decodeRemoteCue),
        DecodingError::Kind::dataCorrupted);
    EXPECT_EQ(decodingFailure(json(R"({"id":"6F1C2A3E-5B7D-4E8F-9A0B-1C2D3E4F5A6B","number":"1","title":"A"})"),
                  decodeRemoteCue),
        DecodingError::Kind::keyNotFound);
}

} // namespace
} // namespace vorlane::test
