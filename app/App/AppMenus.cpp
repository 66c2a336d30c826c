/*
 * Builds one set of actions and hangs them into a separate menu bar for each window passed to
 * install. The constructor makes the actions, wires them to the document controller or to the
 * callbacks in Commands, and fills the recent list; install then only arranges what exists.
 * Commands for a document look up the active window when they are triggered, so no window is
 * remembered between calls. What is enabled is recomputed when the focus moves, when a document
 * closes and when the file menu opens, because a shared action has one state for all menu bars.
 */
#include "App/AppMenus.h"

#include "App/DocumentController.h"
#include "Features/Archive/ArchiveCommands.h"
#include "Features/Transport/TransportCommands.h"
#include "System/SettingsHub.h"
#include "Features/Undo/UndoCommands.h"
#include "Foundation/Tr.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QWindow>

namespace vorlane {

namespace {

// Recent entries show the package's name; the full path is the tooltip.
QString recentTitle(const QString& path)
{
    // A single "&" would mark a mnemonic.
    return DocumentController::packageName(path).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The initialiser list already calls makeAction, which needs no more than the QObject base as
// parent. The lambdas given to the archive commands hold the controller by reference, and the one
// given to the transport commands reads m_commands only when it is called.
AppMenus::AppMenus(DocumentController& documents, UndoMenuState& undoState, CueEngine& engine, SettingsHub& settings,
    Commands commands, QObject* parent)
    : QObject(parent), m_documents(documents), m_commands(std::move(commands)),
      m_about(makeAction(vtr("Über Vorlane"))), m_quit(makeAction(vtr("Beenden"))), m_new(makeAction(vtr("Neu"))),
      m_open(makeAction(vtr("Öffnen …"))), m_recent(std::make_unique<QMenu>(vtr("Zuletzt geöffnet"))),
      m_close(makeAction(vtr("Schließen"))), m_save(makeAction(vtr("Speichern"))),
      m_saveAs(makeAction(vtr("Speichern unter …"))), m_help(makeAction(vtr("Vorlane-Hilfe"))),
      m_shortcuts(makeAction(vtr("Tastenkürzel"))), m_welcome(makeAction(vtr("Willkommensfenster"))),
      m_archive(new ArchiveCommands(
          ArchiveCommands::Documents{[&documents](const QString& path) { documents.saveChanges(path); },
              [&documents](const QString& path) { documents.openPackage(path); }, &documents.jobs()},
          std::make_unique<ArchiveDialogs>(), this)),
      m_undo(new UndoCommands(undoState, settings, this)),
      m_transport(new TransportCommands(engine, settings,
          [this](const QString& id) {
              // An empty std::function throws when called, so a caller may leave a callback out
              // and the command then does nothing.
              if (m_commands.openWindow) {
                  m_commands.openWindow(id);
              }
          },
          this))
{
    m_quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // On platforms with one application menu, such as macOS, Qt moves actions there by role;
    // setting it explicitly keeps that independent of the German title.
    m_quit->setMenuRole(QAction::QuitRole);
    m_about->setMenuRole(QAction::AboutRole);
    m_new->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    m_open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    m_save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    m_saveAs->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_help->setShortcut(QKeySequence(Qt::Key_F1));
    m_shortcuts->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Slash));
    // The help, shortcut and about windows have no menu bar: the keys work in
    // every window of the application, as a menu bar shared by all would.
    for (QAction* action : {m_quit, m_new, m_open, m_close, m_save, m_saveAs, m_help, m_shortcuts,
             m_undo->undoAction(), m_undo->redoAction()}) {
        action->setShortcutContext(Qt::ApplicationShortcut);
    }

    const auto openWindow = [this](const QString& id) {
        if (m_commands.openWindow) {
            m_commands.openWindow(id);
        }
    };
    connect(m_about, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("about")); });
    connect(m_help, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("help")); });
    connect(m_shortcuts, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("shortcuts")); });
    connect(m_welcome, &QAction::triggered, this, [openWindow] { openWindow(QStringLiteral("welcome")); });
    connect(m_quit, &QAction::triggered, this, [this] {
        if (m_commands.quit) {
            m_commands.quit();
        }
    });
    // A job's dialog blocks its window and with it the menu's keys; quitting
    // (which asks about the job first) stays reachable from the dialog.
    connect(&documents.jobs(), &FileJobs::dialogShown, this, [this](QProgressDialog* dialog) { dialog->addAction(m_quit); });
    connect(m_new, &QAction::triggered, this, [this] { m_documents.newDocument(); });
    connect(m_open, &QAction::triggered, this, [this] { m_documents.showOpenDialog(QApplication::activeWindow()); });
    // close() sends the window a close event, which the window can still refuse, so the command
    // does not guarantee that it goes.
    connect(m_close, &QAction::triggered, this, [] {
        if (QWidget* window = QApplication::activeWindow()) {
            window->close();
        }
    });
    // The project is looked up again here, since the enabled state may be older than the last
    // change of window; without a project the key does nothing.
    connect(m_save, &QAction::triggered, this, [this] {
        if (OpenProject* project = m_documents.document(QApplication::activeWindow())) {
            m_documents.save(*project, QApplication::activeWindow());
        }
    });
    connect(m_saveAs, &QAction::triggered, this, [this] {
        if (OpenProject* project = m_documents.document(QApplication::activeWindow())) {
            m_documents.saveAs(*project, QApplication::activeWindow());
        }
    });

    // Filled once by hand, because the signal reports only later changes of the list.
    fillRecent();
    connect(&m_documents, &DocumentController::recentPathsChanged, this, [this] { fillRecent(); });
    connect(qApp, &QApplication::focusWindowChanged, this, [this] { updateDocumentActions(); });
    connect(&m_documents, &DocumentController::documentClosed, this, [this] { updateDocumentActions(); });
    updateDocumentActions();
}

AppMenus::~AppMenus() = default;

// The menus object is the parent, so the actions outlive any single window and its bar, and
// nothing here deletes them.
QAction* AppMenus::makeAction(const QString& title)
{
    return new QAction(title, this);
}

// The bar belongs to the window and dies with it, taking its own menus along but not the shared
// actions. Setting a menu bar deletes the one the window had before.
void AppMenus::install(QMainWindow& window)
{
    auto* bar = new QMenuBar(&window);
    // Alt and the marked letter open a menu from the keyboard (Alt+D: "Datei").

    QMenu* application = bar->addMenu(vtr("&Vorlane"));
    application->addAction(m_about);
    application->addSeparator();
    application->addAction(m_quit);

    QMenu* file = bar->addMenu(vtr("&Datei"));
    file->addAction(m_new);
    file->addAction(m_open);
    // addMenu takes no ownership of an existing menu, so the same recent menu can hang in several
    // bars and stays with m_recent.
    file->addMenu(m_recent.get());
    file->addSeparator();
    file->addAction(m_close);
    file->addAction(m_save);
    file->addAction(m_saveAs);
    file->addSeparator();
    file->addAction(m_archive->exportAction());
    file->addAction(m_archive->importAction());
    // A project's package path can change while its window keeps the focus, so the state is
    // brought up to date just before the menu is seen.
    connect(file, &QMenu::aboutToShow, this, [this] { updateDocumentActions(); });

    QMenu* edit = bar->addMenu(vtr("&Bearbeiten"));
    edit->addAction(m_undo->undoAction());
    edit->addAction(m_undo->redoAction());
    connect(edit, &QMenu::aboutToShow, this, [this] { m_undo->refresh(); });

    bar->addMenu(m_transport->makeMenu(bar));

    QMenu* help = bar->addMenu(vtr("&Hilfe"));
    help->addAction(m_help);
    help->addAction(m_shortcuts);
    help->addSeparator();
    help->addAction(m_welcome);

    window.setMenuBar(bar);
}

// Rebuilds the list from nothing. Two paths give two entries, a separator and the clearing
// command; no paths give the clearing command alone, disabled.
void AppMenus::fillRecent()
{
    // Deletes the old entries, which the menu owns, and their connections with them, so repeated
    // filling leaves no second handler behind.
    m_recent->clear();
    const QStringList paths = m_documents.recentPaths();
    for (const QString& path : paths) {
        QAction* entry = m_recent->addAction(recentTitle(path));
        entry->setToolTip(QDir::toNativeSeparators(path));
        // The path is captured by value, since the list it comes from ends with this method.
        connect(entry, &QAction::triggered, this,
            [this, path] { m_documents.open(path, true, QApplication::activeWindow()); });
    }
    if (!paths.isEmpty()) {
        m_recent->addSeparator();
    }
    QAction* clear = m_recent->addAction(vtr("Liste leeren"));
    clear->setEnabled(!paths.isEmpty());
    connect(clear, &QAction::triggered, this, [this] { m_documents.clearRecent(); });
    // A QMenu hides the tooltips of its actions unless told otherwise, and the full paths would
    // stay unseen.
    m_recent->setToolTipsVisible(true);
}

// Without an active window, as when another application is in front, the lookup gets null. Without
// a project the archive commands receive no path, so they keep none from the window before.
void AppMenus::updateDocumentActions()
{
    const OpenProject* focused = m_documents.document(QApplication::activeWindow());
    const bool hasDocument = focused != nullptr;
    m_archive->setPackagePath(focused ? focused->packagePath() : std::nullopt);
    m_save->setEnabled(hasDocument);
    m_saveAs->setEnabled(hasDocument);
    // Closing needs just some active window, so it stays available where saving is not, as in a
    // window without a project.
    m_close->setEnabled(QApplication::activeWindow() != nullptr);
}

} // namespace vorlane
