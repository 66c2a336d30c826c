#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMainWindow;
class QMenu;

namespace vorlane {
class ArchiveCommands;
class CueEngine;
class DocumentController;
class SettingsHub;
class TransportCommands;
class UndoCommands;
class UndoMenuState;

// The application's menu commands. Every main window (the welcome window and
// each document window) gets its own menu bar over the one set of actions, so
// that a key like Strg+O works in whichever of them is in front:
//
//   Vorlane     Über Vorlane · Beenden
//   Datei       Neu · Öffnen … · Zuletzt geöffnet ▸ · Schließen · Speichern ·
//               Speichern unter … · Projekt exportieren … · Projekt importieren …
//   Bearbeiten  Widerrufen · Wiederholen
//   Wiedergabe  the playback commands of the engine (see TransportCommands)
//   Hilfe       Vorlane-Hilfe · Tastenkürzel · Willkommensfenster
//
// Alt with the first letter of a menu's title opens it.
//
// The commands of a document (close, save) act on the window in front.
class AppMenus final : public QObject {
    Q_OBJECT
public:
    struct Commands {
        std::function<void()> quit;
        // Opens an auxiliary window by its id.
        std::function<void(const QString& id)> openWindow;
    };

    // settings tell whether trade-fair mode is on, and the playback menu
    // switches it there. Everything given must outlive the menus.
    AppMenus(DocumentController& documents, UndoMenuState& undoState, CueEngine& engine, SettingsHub& settings,
        Commands commands, QObject* parent = nullptr);
    ~AppMenus() override;

    // Gives the window the application's menu bar.
    void install(QMainWindow& window);

    QAction* about() const { return m_about; }
    QAction* quit() const { return m_quit; }
    QAction* newDocument() const { return m_new; }
    QAction* open() const { return m_open; }
    QMenu* recent() const { return m_recent.get(); }
    QAction* close() const { return m_close; }
    QAction* save() const { return m_save; }
    QAction* saveAs() const { return m_saveAs; }
    QAction* help() const { return m_help; }
    QAction* shortcuts() const { return m_shortcuts; }
    QAction* welcome() const { return m_welcome; }
    ArchiveCommands& archive() const { return *m_archive; }
    UndoCommands& undo() const { return *m_undo; }
    TransportCommands& transport() const { return *m_transport; }

private:
    QAction* makeAction(const QString& title);
    void fillRecent();
    void updateDocumentActions();

    DocumentController& m_documents;
    Commands m_commands;
    QAction* m_about;
    QAction* m_quit;
    QAction* m_new;
    QAction* m_open;
    // Shared by every menu bar; owned here because a menu has no widget parent
    // that lives as long.
    std::unique_ptr<QMenu> m_recent;
    QAction* m_close;
    QAction* m_save;
    QAction* m_saveAs;
    QAction* m_help;
    QAction* m_shortcuts;
    QAction* m_welcome;
    ArchiveCommands* m_archive;
    UndoCommands* m_undo;
    TransportCommands* m_transport;
};

} // namespace vorlane
