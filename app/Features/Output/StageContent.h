#pragma once

#include "Rendering/FrameContent.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQmlIntegration>

#include <vector>

namespace vorlane {
// One content of an output view: the idle picture, black after a stop, or a
// cue's frame. A new content fades in over `fadeSeconds`. The one before it
// stays whole beneath a new picture, so that the two blend and the output
// never shows less light than either; beneath black (which is transparent) it
// fades out over the same time instead. Either way it goes when the fade is over.
//
// Main thread only.
class StageContent final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An output view makes its contents.")
    Q_PROPERTY(Kind kind READ kind CONSTANT)
    Q_PROPERTY(QString contentID READ contentID NOTIFY contentIDChanged)
    Q_PROPERTY(vorlane::FrameContent* frame READ frame CONSTANT)
    Q_PROPERTY(bool isCurrent READ isCurrent NOTIFY isCurrentChanged)
    Q_PROPERTY(double fadeSeconds READ fadeSeconds NOTIFY fadeSecondsChanged)
    Q_PROPERTY(double fadeHeadStart READ fadeHeadStart NOTIFY fadeSecondsChanged)
    Q_PROPERTY(bool staysBeneath READ staysBeneath NOTIFY isCurrentChanged)
    Q_PROPERTY(bool isAhead READ isAhead NOTIFY isCurrentChanged)
public:
    enum class Kind { Idle, Blank, Cue };
    Q_ENUM(Kind)

    // Takes frame (for a cue) as its child.
    StageContent(Kind kind, QString contentID, FrameContent* frame, double fadeSeconds, QObject* parent);
    // The picture of a cue expected next, built ahead and shown not at all
    // until its start takes it (become()). Takes frame as its child.
    static StageContent* ahead(FrameContent* frame, QObject* parent);

    Kind kind() const { return m_kind; }
    const QString& contentID() const { return m_contentID; }
    FrameContent* frame() const { return m_frame; }
    bool isCurrent() const { return m_isCurrent; }
    double fadeSeconds() const { return m_fadeSeconds; }
    // How far its fade-in has already come when it begins: a picture that
    // comes up later than the show planned takes up its fade where the plan
    // has it. Set before it becomes current.
    double fadeHeadStart() const { return m_fadeHeadStart; }
    void setFadeHeadStart(double seconds);
    // Whether a picture covers it: it no longer is current but stays whole.
    bool staysBeneath() const { return m_staysBeneath; }
    // Whether it hides what lies beneath it once it is fully in.
    bool isOpaque() const { return m_kind != Kind::Blank; }
    bool isAhead() const { return m_isAhead; }
    // A picture built ahead comes in as the content `contentID`, fading in
    // over `fadeSeconds`.
    void become(const QString& contentID, double fadeSeconds);
    // Hands over to the next content: it stays whole beneath a content that
    // covers it, and fades out over `fadeSeconds` otherwise.
    void leave(double fadeSeconds, bool isCovered);

    // Told by its view as its fade goes: whether it shows at full strength.
    Q_INVOKABLE void setShownFully(bool isShownFully);
    // A view shows it, and shows it not yet at full strength: what lies
    // beneath must stay. The fade shows at full strength only once a frame
    // has drawn it, which on a busy machine comes after the clock says so.
    bool isFadingIn() const { return m_hasView && !m_isShownFully; }

Q_SIGNALS:
    void isCurrentChanged();
    void fadeSecondsChanged(); // the fade's length or its head start
    void contentIDChanged();
    void isFadingInChanged();

private:
    Kind m_kind;
    QString m_contentID;
    FrameContent* m_frame;
    bool m_isCurrent = true;
    bool m_staysBeneath = false;
    bool m_isAhead = false;
    bool m_hasView = false;
    bool m_isShownFully = false;
    double m_fadeSeconds;
    double m_fadeHeadStart = 0.0;
};

// The contents of an output view, oldest first, as a list model: adding and
// removing one leaves the others' views in place, so a cross-fade does not
// restart what is already shown. Role "content" holds the StageContent.
class StageContents final : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("An output view makes its contents.")
public:
    explicit StageContents(QObject* parent);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const std::vector<StageContent*>& items() const { return m_items; }
    // The newest content that is not built ahead.
    StageContent* current() const;
    // Takes content as its child.
    void append(StageContent* content);
    // Removes and deletes it; false when it is not in the list.
    bool remove(StageContent* content);

private:
    std::vector<StageContent*> m_items;
};

} // namespace vorlane
