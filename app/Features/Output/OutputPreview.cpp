#include "Features/Output/OutputPreview.h"

#include "App/QmlModule.h"
#include "Features/Output/OutputStage.h"

#include <QQuickItem>

namespace vorlane {

OutputPreview::OutputPreview(CueEngine& engine, const QUuid& outputID, RenderServices& services,
    StepScheduler& scheduler, QWidget* parent)
    : QQuickWidget(parent), m_stage(new OutputStage(engine, outputID, nullptr, services, scheduler, this))
{
    setResizeMode(QQuickWidget::SizeRootObjectToView);
    setClearColor(Qt::black);
    setSource(qmlModuleUrl(u"Features/Output/OutputView.qml"));
    // The widget cannot take initial properties; the view is black until this.
    if (QQuickItem* root = rootObject()) {
        root->setProperty("stage", QVariant::fromValue(m_stage));
    }
}

} // namespace vorlane
