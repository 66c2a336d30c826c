#include "System/HotkeyService.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace vorlane {

namespace {

// Keys with these are menu shortcuts or typed characters (AltGr), never single
// keys. Shift and the keypad flag do not count.
constexpr Qt::KeyboardModifiers blockingModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::GroupSwitchModifier;

} // namespace

HotkeyService::HotkeyService(QObject* parent) : QObject(parent) {}

QString HotkeyService::keyText(QStringView characters, bool withShift)
{
    QString text = characters.toString().toLower();
    if (withShift) {
        text.prepend(QChar(u'⇧'));
    }
    return text;
}

void HotkeyService::setAction(const QString& keyText, Handler handler)
{
    m_actions.insert(keyText, std::move(handler));
}

void HotkeyService::setCoverCheck(std::function<bool()> coversControlScreen)
{
    m_coversControlScreen = std::move(coversControlScreen);
}

void HotkeyService::setEmergencyStop(std::function<void()> stop)
{
    m_emergencyStop = std::move(stop);
}

bool HotkeyService::isCovered() const
{
    return m_coversControlScreen && m_coversControlScreen();
}

void HotkeyService::start()
{
    if (m_isStarted) {
        return;
    }
    m_isStarted = true;
    QCoreApplication::instance()->installEventFilter(this);
}

bool HotkeyService::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWindowType()) {
        return false;
    }
    // A key press reaches the focus window first and is then passed on to the
    // focused widget (and, inside an embedded Qt Quick scene, to a hidden window
    // of its own); taking it only at the focus window offers each press once.
    // An open popup menu may be the focus window while the press still arrives
    // at the window below it, which hands it to the menu.
    if (static_cast<QWindow*>(watched) != QGuiApplication::focusWindow() && !QApplication::activePopupWidget()) {
        return false;
    }
    const auto* key = static_cast<const QKeyEvent*>(event);
    // Reaches this filter only where no shortcut took it: while a modal
    // dialog or a popup blocks the menu's Strg+., or in a window without it.
    if (m_emergencyStop && key->key() == Qt::Key_Period
        && (key->modifiers() & blockingModifiers) == Qt::ControlModifier) {
        if (!key->isAutoRepeat()) {
            m_emergencyStop();
        }
        return true;
    }
    const std::optional<QString> pressed = characters(*key);
    if (key->isAutoRepeat()) {
        if (!(key->modifiers() & blockingModifiers) && isCovered()) {
            return true;
        }
        return m_heldKey && pressed && *m_heldKey == keyText(*pressed, key->modifiers().testFlag(Qt::ShiftModifier));
    }
    m_heldKey.reset();
    const bool isTaken = handle(pressed, key->modifiers());
    if (isTaken && pressed) {
        m_heldKey = keyText(*pressed, key->modifiers().testFlag(Qt::ShiftModifier));
    }
    return isTaken;
}

bool HotkeyService::handle(const std::optional<QString>& key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & blockingModifiers) {
        return false;
    }
    if (isCovered()) {
        // Whatever the table does not take is swallowed too: a key meant for
        // the show must not type into a field or press a button unseen.
        const auto action = key ? m_actions.constFind(keyText(*key, modifiers.testFlag(Qt::ShiftModifier)))
                                : m_actions.constEnd();
        if (action != m_actions.constEnd() && *action) {
            (*action)();
        }
        return true;
    }
    // Space in a dialog presses its button, keys in an open menu choose items.
    // A sheet that promises the playback keys lets them through, unless an
    // alert sits on top of it.
    if (QApplication::activePopupWidget()) {
        return false;
    }
    if (QWindow* modal = QGuiApplication::modalWindow()) {
        const QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || dialog->windowHandle() != modal || !dialog->property(passesKeysProperty).toBool()) {
            return false;
        }
    }
    if (isTextBeingEdited() || !key) {
        return false;
    }
    const auto action = m_actions.constFind(keyText(*key, modifiers.testFlag(Qt::ShiftModifier)));
    if (action == m_actions.constEnd() || !*action) {
        return false;
    }
    return (*action)();
}

std::optional<QString> HotkeyService::characters(const QKeyEvent& event)
{
    if (!event.text().isEmpty()) {
        return event.text();
    }
    // Some platforms send Escape without its character.
    if (event.key() == Qt::Key_Escape) {
        return QStringLiteral("\x1b");
    }
    return std::nullopt;
}

bool HotkeyService::isTextBeingEdited()
{
    // Asks the focused object itself, so a text field inside an embedded Qt Quick
    // scene counts as well as a line edit, a text edit or a spin box. A read-only
    // field is not being edited.
    return QInputMethod::queryFocusObject(Qt::ImEnabled, QVariant()).toBool()
        && !QInputMethod::queryFocusObject(Qt::ImReadOnly, QVariant()).toBool();
}

} // namespace vorlane
