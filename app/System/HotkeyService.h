#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

class QKeyEvent;

namespace vorlane {

// The single keys an operator plays a show with (Space for GO, B for black …),
// valid in every window of the application without a menu and without a
// modifier. The application fills the table once at launch and then starts the
// service, which watches every key press of the application.
//
// A key press is offered to the table only when no Ctrl, Alt, Meta or AltGr is
// held, no text field is being edited, no modal dialog (but one that asks for
// the keys) and no popup menu is open.
// A handler that takes the key swallows it; otherwise, and for every key not in
// the table, the press goes on to the focused widget unchanged. Holding a key
// that was taken does not repeat it: its auto-repeats are swallowed, so a Space
// held too long gives one GO, not a burst.
//
// While an output covers the control screen the operator cannot see what has
// the focus: every key press without Ctrl, Alt, Meta or AltGr goes to the table
// whatever has the focus (a text field, a dialog, a menu), and a press the
// table does not take reaches nothing, so that no unseen field or button is
// changed.
//
// Strg+. (the emergency stop) works in every window and also while a modal
// dialog, an alert or a popup menu is open, where the menu's own shortcut is
// blocked.
//
// Main thread only.
class HotkeyService final : public QObject {
    Q_OBJECT
public:
    // True when the handler took the key.
    using Handler = std::function<bool()>;

    // A modal window whose widget carries this property set to true lets the
    // keys through, as long as it is the topmost modal window.
    static constexpr const char* passesKeysProperty = "vorlanePassesPlaybackKeys";

    explicit HotkeyService(QObject* parent = nullptr);

    // The table key of a shortcut: the key's characters in lower case, preceded
    // by "⇧" when Shift belongs to the shortcut ("b", "⇧b", " ", "\x1b").
    static QString keyText(QStringView characters, bool withShift);

    // Stores the handler under a key text, replacing an earlier one.
    void setAction(const QString& keyText, Handler handler);
    // Asked on every key press: true while an output covers the control screen.
    void setCoverCheck(std::function<bool()> coversControlScreen);
    // What Strg+. does.
    void setEmergencyStop(std::function<void()> stop);

    // Starts watching key presses; later calls do nothing. The watch lasts as
    // long as the service.
    void start();
    bool isStarted() const { return m_isStarted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handle(const std::optional<QString>& key, Qt::KeyboardModifiers modifiers);
    bool isCovered() const;
    static std::optional<QString> characters(const QKeyEvent& event);
    static bool isTextBeingEdited();

    QHash<QString, Handler> m_actions;
    std::function<bool()> m_coversControlScreen;
    std::function<void()> m_emergencyStop;
    // The key text whose press a handler took last, until another press comes:
    // its auto-repeats are swallowed.
    std::optional<QString> m_heldKey;
    bool m_isStarted = false;
};

} // namespace vorlane
