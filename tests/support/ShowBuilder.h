#pragma once

#include "Playback/CueShow.h"

#include <QString>
#include <QUuid>

#include <map>
#include <optional>

namespace vorlane::test {

// The id a test gives to a named cue, group or output: the same name always
// gives the same id.
QUuid testID(const QString& name);

// Builds compiled shows for engine tests. Cues are named; each gets testID of
// its name, its medium testID("medium " + name). Visual cues show on the primary
// output unless told otherwise. Returned references live until the next add.
class ShowBuilder {
public:
    // A show with `outputs` outputs "O1", "O2", …; the first is the primary one.
    explicit ShowBuilder(int outputs = 1);

    ShowCue& image(const QString& name, double duration = 5.0);
    ShowCue& web(const QString& name, double duration = 5.0);
    // Ends with its medium unless given an out point; duration none = unknown length.
    ShowCue& video(const QString& name, std::optional<double> duration = 10.0);
    ShowCue& sound(const QString& name, std::optional<double> duration = 10.0);
    // Without an action: a zero-length cue that ends as it comes up.
    ShowCue& control(const QString& name, std::optional<CueAction> action = std::nullopt);
    ShowCue& missing(const QString& name);

    ShowBuilder& group(const QString& name, const QString& first, const QString& last,
        CueGroup::Mode mode = CueGroup::Loop{}, double crossfade = 0.5, bool isShuffled = false);

    const CueShow& show() const { return m_show; }
    CueShow& show() { return m_show; }
    QUuid output(int number) const; // 1-based
    // Names of the cues, for RecordingAudioOutput::log.
    const std::map<QUuid, QString>& names() const { return m_names; }

private:
    ShowCue& add(const QString& name, ShowCue::Content content);
    ShowCue& addMedia(const QString& name, Medium::Kind kind);

    CueShow m_show;
    std::map<QUuid, QString> m_names;
};

} // namespace vorlane::test
