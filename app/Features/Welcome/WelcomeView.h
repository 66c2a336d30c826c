#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

namespace vorlane {
class DocumentController;

// The way into the application while no project is open: icon, word mark and
// version above the buttons for a new project, the open dialog, the example
// project and the help window. 800 × 500 on the dark surface.
class WelcomeView final : public QWidget {
    Q_OBJECT
public:
    // Opens an auxiliary window by its id ("help").
    using OpenWindow = std::function<void(const QString& id)>;

    WelcomeView(DocumentController& documents, OpenWindow openWindow, QWidget* parent = nullptr);

    QPushButton* newButton() const { return m_newButton; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* sampleButton() const { return m_sampleButton; }
    QPushButton* helpButton() const { return m_helpButton; }

    // Writes the example project into the documents folder unless it is there
    // already, and opens it. A failure to write it is shown in an alert.
    void openSample();

private:
    DocumentController& m_documents;
    OpenWindow m_openWindow;
    QPushButton* m_newButton;
    QPushButton* m_openButton;
    QPushButton* m_sampleButton;
    QPushButton* m_helpButton;
};

} // namespace vorlane
