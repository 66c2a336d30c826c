#include "Features/Welcome/WelcomeView.h"

#include "App/AppInfo.h"
#include "App/DocumentController.h"
#include "Core/Storage/SampleImages.h"
#include "Foundation/Error.h"
#include "Foundation/Tr.h"
#include "Storage/SampleProject.h"
#include "UI/AppIconImage.h"
#include "UI/Theme.h"
#include "UI/VorlaneWordmark.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace vorlane {

WelcomeView::WelcomeView(DocumentController& documents, OpenWindow openWindow, QWidget* parent)
    : QWidget(parent), m_documents(documents), m_openWindow(std::move(openWindow)),
      m_newButton(new QPushButton(vtr("Neues Projekt"))), m_openButton(new QPushButton(vtr("Projekt öffnen …"))),
      m_sampleButton(new QPushButton(vtr("Beispielprojekt öffnen"))), m_helpButton(new QPushButton(vtr("Hilfe")))
{
    setAutoFillBackground(true);
    setPalette(Theme::darkPalette());
    setFixedSize(800, 500);

    auto* version = new QLabel(vtr("Version %1").arg(AppInfo::version()));
    version->setTextFormat(Qt::PlainText);
    version->setFont(Theme::font(Theme::TextStyle::Caption));
    QPalette secondary = version->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary());
    version->setPalette(secondary);

    auto* column = new QWidget;
    column->setFixedWidth(320);
    auto* stack = new QVBoxLayout(column);
    stack->setContentsMargins(24, 24, 24, 24);
    stack->setSpacing(12);
    stack->addWidget(new AppIconImage(96), 0, Qt::AlignHCenter);
    stack->addWidget(new VorlaneWordmark(34.72, 56), 0, Qt::AlignHCenter);
    stack->addWidget(version, 0, Qt::AlignHCenter);
    stack->addSpacing(8);
    for (QPushButton* button : {m_newButton, m_openButton, m_sampleButton, m_helpButton}) {
        button->setMinimumHeight(32);
        stack->addWidget(button);
    }

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(column, 0, Qt::AlignVCenter);
    row->addStretch(1);

    connect(m_newButton, &QPushButton::clicked, this, [this] { m_documents.newDocument(); });
    connect(m_openButton, &QPushButton::clicked, this, [this] { m_documents.showOpenDialog(window()); });
    connect(m_sampleButton, &QPushButton::clicked, this, [this] { openSample(); });
    connect(m_helpButton, &QPushButton::clicked, this, [this] {
        if (m_openWindow) {
            m_openWindow(QStringLiteral("help"));
        }
    });
}

void WelcomeView::openSample()
{
    QString path;
    try {
        path = SampleProject::ensure(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
            bundledSampleImage);
    } catch (const Error& error) {
        QMessageBox alert(QMessageBox::Warning, vtr("Beispielprojekt konnte nicht angelegt werden"),
            vtr("Beispielprojekt konnte nicht angelegt werden"), QMessageBox::NoButton, window());
        alert.setTextFormat(Qt::PlainText);
        alert.setInformativeText(error.description());
        alert.addButton(vtr("OK"), QMessageBox::AcceptRole);
        alert.exec();
        return;
    }
    m_documents.open(path, true, window());
}

} // namespace vorlane
