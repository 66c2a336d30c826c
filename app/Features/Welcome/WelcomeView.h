#pragma once

#include "System/Display.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vorlane {
class DisplayService;
class DocumentController;
class SettingsStore;

// A recently opened project as the welcome window lists it.
struct RecentProject {
    QString path; // the package folder, as the recent list holds it
    // When the package was last changed; none when that cannot be read.
    std::optional<QDateTime> modified;
    // Whether anything is at the path when the list was read.
    bool exists = false;

    friend bool operator==(const RecentProject&, const RecentProject&) = default;

    // One entry per path, in the given order, each looked up on disk now.
    static std::vector<RecentProject> list(const QStringList& paths);

    // The package's file name without its extension.
    QString name() const;
    // The folder that holds the package.
    QString folder() const;
    // "nicht gefunden" for a missing package, else its modification date
    // (day, short month, year, hour and minute as the locale writes them), or
    // nothing when that is unknown.
    QString detail(const QLocale& locale = QLocale()) const;
};

// One entry of the recent list: the project's name with its detail on the
// right and, below, its folder, shortened at the start when it is too long.
// A missing project is greyed, its detail "nicht gefunden" in the critical
// colour, and it cannot be clicked.
class RecentProjectRow final : public QAbstractButton {
    Q_OBJECT
public:
    explicit RecentProjectRow(RecentProject project, QWidget* parent = nullptr);

    const RecentProject& project() const { return m_project; }
    QColor nameColor() const;
    QColor detailColor() const;
    // The folder line as drawn at the row's present width.
    QString shownFolder() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textRect() const;

    RecentProject m_project;
    QString m_detail;
};

// The way into the application while no project is open. On the left the
// icon, the word mark and the version above the buttons: continue the project
// of the last playback session (only while it still exists; Return chooses
// it), a new project, the open dialog, the example project and the help. On
// the right the recently opened projects (or a note that there are none), and
// below them the connected screens and the playback keys. 800 × 500 on the
// dark surface.
//
// The recent list and the session project are read each time the view is
// shown; the screen line follows the display service all the time. Main
// thread only; everything given must outlive the view.
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    // Opens an auxiliary window by its id ("help").
    using OpenWindow = std::function<void(const QString& id)>;

    WelcomeView(DocumentController& documents, const DisplayService& displays, const SettingsStore& settings,
        OpenWindow openWindow, QWidget* parent = nullptr);

    QPushButton* continueButton() const { return m_continueButton; }
    QPushButton* newButton() const { return m_newButton; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* sampleButton() const { return m_sampleButton; }
    QPushButton* helpButton() const { return m_helpButton; }

    // The package of the saved playback session, when it still exists.
    const std::optional<QString>& lastProject() const { return m_lastProject; }
    const std::vector<RecentProjectRow*>& recentRows() const { return m_rows; }
    // The note shown instead of an empty list.
    QWidget* emptyState() const { return m_emptyState; }
    QString displayLine() const;
    // "display" for fewer than two screens, else "display.2".
    const QString& displaySymbol() const { return m_displaySymbol; }

    // The screen line: each screen's name, the control screen's with
    // " (Steuerung)", joined by ", "; with one screen or none followed by
    // " – kein externer Bildschirm angeschlossen".
    static QString displayText(const std::vector<Display>& displays);

    // Reads the recent list and the saved session again.
    void refresh();
    // Writes the example project into the documents folder unless it is there
    // already, and opens it. A failure to write it is shown in an alert.
    void openSample();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeActions();
    QWidget* makeRecentColumn();
    QWidget* makeInfo();
    void showDisplays(const std::vector<Display>& displays);
    void open(const QString& path);

    DocumentController& m_documents;
    const DisplayService& m_displays;
    const SettingsStore& m_settings;
    OpenWindow m_openWindow;
    std::optional<QString> m_lastProject;
    QPushButton* m_continueButton = nullptr;
    QPushButton* m_newButton = nullptr;
    QPushButton* m_openButton = nullptr;
    QPushButton* m_sampleButton = nullptr;
    QPushButton* m_helpButton = nullptr;
    QWidget* m_emptyState = nullptr;
    QWidget* m_list = nullptr;
    QVBoxLayout* m_rowsLayout = nullptr;
    std::vector<RecentProjectRow*> m_rows;
    QLabel* m_displayIcon = nullptr;
    QLabel* m_displayLabel = nullptr;
    QString m_displaySymbol;
};

} // namespace vorlane
