/*
 * Builds a Quick window around a stage and a QML output view, and positions, shows or hides it on
 * request. The stage has to exist before the QML view, which receives it as an initial property;
 * the loaded item then goes to the corner-pin view inside the window's content item. place() may
 * be repeated: geometry and visibility are touched only when they differ, but the window is raised
 * each time.
 */
#include "Features/Output/SegmentWindow.h"

#include "App/QmlModule.h"
#include "Features/Output/CornerPinView.h"
#include "Features/Output/OutputStage.h"

#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>

namespace vorlane {

namespace {
Q_LOGGING_CATEGORY(outputLog, "de.ostravelk.vorlane.Output")
} // namespace

SegmentWindow::SegmentWindow(CueEngine& engine, const QUuid& outputID, RenderServices& services,
    StepScheduler& scheduler)
{
    m_stage = new OutputStage(engine, outputID, &m_presentation, services, scheduler, &m_window);
    m_window.setFlags(flags);
    m_window.setColor(Qt::black);
    m_window.setCursor(Qt::BlankCursor);
    m_window.setResizeMode(QQuickView::SizeRootObjectToView);

    // A view that fails to load leaves the window black rather than failing
    // the show; creating from a component that is not ready would crash.
    QQmlComponent component(m_window.engine(), qmlModuleUrl(u"Features/Output/OutputView.qml"));
    QQuickItem* content = nullptr;
    if (component.isReady()) {
        QObject* created
            = component.createWithInitialProperties({{QStringLiteral("stage"), QVariant::fromValue(m_stage)}});
        content = qobject_cast<QQuickItem*>(created);
        if (!content) {
            // The caller owns what the component creates, so an object that is not an item must be
            // deleted here.
            delete created;
        }
    }
    if (!content) {
        qCWarning(outputLog).noquote() << "Ausgabeansicht nicht geladen:" << component.errorString();
    }
    // content is null when loading failed; the corner-pin view is created in both cases.
    m_cornerPinView = new CornerPinView(content, m_window.contentItem());
}

SegmentWindow::~SegmentWindow()
{
    m_window.hide();
}

void SegmentWindow::place(const QRect& frame)
{
    // The frame is set before show(), so that the window does not first appear at its old place.
    if (m_window.geometry() != frame) {
        m_window.setGeometry(frame);
    }
    if (!m_window.isVisible()) {
        m_window.show();
    }
    m_window.raise();
}

void SegmentWindow::hide()
{
    if (m_window.isVisible()) {
        m_window.hide();
    }
}

} // namespace vorlane
