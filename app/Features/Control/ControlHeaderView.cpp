/*
 * Builds the control window's header row and keeps its buttons in step with the panel settings. A
 * click on a panel button reads the current settings and writes the opposite value; it does not
 * touch the button. The settings' change signal then leads to a refresh, which sets visibility,
 * icons and tooltips again from the stored values, so a change from another window arrives by the
 * same path. The outputs setup is opened through a callback, and the trade-fair button follows its
 * shared action.
 */
#include "Features/Control/ControlHeaderView.h"

#include "Features/Control/ControlSettings.h"
#include "Foundation/Tr.h"
#include "System/SettingsHub.h"
#include "UI/AppIconImage.h"
#include "UI/SystemSymbol.h"
#include "UI/VorlaneWordmark.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace vorlane {

namespace {

// The button has no parent until the row takes it in. Its text is not drawn in the icon-only
// style, so the title is also given as the accessible name.
QToolButton* headerIconButton(const QString& title, QStringView symbol)
{
    auto* button = new QToolButton;
    button->setText(title);
    button->setIcon(systemSymbol(symbol));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAccessibleName(title);
    return button;
}

} // namespace

ControlHeaderView::ControlHeaderView(
    SettingsHub& settings, QAction* tradeShow, std::function<void()> openOutputSetup, QWidget* parent)
    : QWidget(parent), m_settings(settings), m_media(headerIconButton(vtr("Medienbereich"), u"sidebar.left")),
      m_tradeShow(new QToolButton), m_timeline(headerIconButton(vtr("Zeitstrahl"), u"chart.bar.xaxis")),
      m_outputSetup(new QToolButton), m_inspector(headerIconButton(vtr("Inspektor"), u"sidebar.right")),
      m_placement(headerIconButton(vtr("Inspektor-Position"), u"sidebar.right")),
      m_outputsColumn(headerIconButton(vtr("Ausgaben"), u"rectangle.on.rectangle"))
{
    // The action supplies text, icon and checked state, so this button needs neither a click
    // handler nor a tooltip in refresh().
    m_tradeShow->setDefaultAction(tradeShow);
    m_tradeShow->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tradeShow->setFocusPolicy(Qt::NoFocus);
    m_outputSetup->setText(vtr("Ausgänge …"));
    m_outputSetup->setIcon(systemSymbol(u"display.2"));
    m_outputSetup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_outputSetup->setFocusPolicy(Qt::NoFocus);
    m_outputSetup->setToolTip(vtr("Ausgänge anlegen und auf diesem Rechner Bildschirmen zuordnen"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(16);
    row->addWidget(m_media, 0, Qt::AlignVCenter);
    row->addWidget(new AppIconImage(36), 0, Qt::AlignVCenter);
    row->addWidget(new VorlaneWordmark(24.8, 40.0), 0, Qt::AlignVCenter);
    row->addStretch(1);
    row->addWidget(m_tradeShow, 0, Qt::AlignVCenter);
    row->addWidget(m_timeline, 0, Qt::AlignVCenter);
    row->addWidget(m_outputSetup, 0, Qt::AlignVCenter);
    row->addWidget(m_inspector, 0, Qt::AlignVCenter);
    row->addWidget(m_placement, 0, Qt::AlignVCenter);
    row->addWidget(m_outputsColumn, 0, Qt::AlignVCenter);

    // The member pointer lets one lambda serve several settings. The value is read at the click,
    // not at construction: a stored true is written back as false, and the next click reads that
    // false.
    const auto toggle = [this](const QString& key, bool ControlPanels::*field) {
        return [this, key, field] { m_settings.setValue(key, !(ControlPanels::read(m_settings).*field)); };
    };
    connect(m_media, &QToolButton::clicked, this, toggle(ControlPanels::showsMediaKey, &ControlPanels::showsMedia));
    connect(m_timeline, &QToolButton::clicked, this,
        toggle(ControlPanels::showsTimelineKey, &ControlPanels::showsTimeline));
    connect(m_inspector, &QToolButton::clicked, this,
        toggle(ControlPanels::showsInspectorKey, &ControlPanels::showsInspector));
    connect(m_outputsColumn, &QToolButton::clicked, this,
        toggle(ControlPanels::outputsColumnCollapsedKey, &ControlPanels::isOutputsColumnCollapsed));
    connect(m_placement, &QToolButton::clicked, this, [this] {
        const InspectorPlacement placement = ControlPanels::read(m_settings).inspectorPlacement;
        m_settings.setValue(ControlPanels::inspectorPlacementKey,
            toRaw(placement == InspectorPlacement::trailing ? InspectorPlacement::bottom : InspectorPlacement::trailing));
    });
    connect(m_outputSetup, &QToolButton::clicked, this, [openOutputSetup = std::move(openOutputSetup)] {
        if (openOutputSetup) {
            openOutputSetup();
        }
    });
    connect(&m_settings, &SettingsHub::changed, this, [this](const QString& key) {
        if (ControlPanels::isPanelKey(key)) {
            refresh();
        }
    });
    // Comes after the row has taken the buttons in: a widget made visible without a parent would
    // open as a window of its own.
    refresh();
}

void ControlHeaderView::refresh()
{
    const ControlPanels panels = ControlPanels::read(m_settings);
    // Trade-fair mode leaves the trade-fair switch and the outputs column button visible, so the
    // operator can get out of the mode here.
    const bool editing = !panels.isTradeShowMode;
    m_media->setVisible(editing);
    m_media->setToolTip(panels.showsMedia ? vtr("Medienbereich ausblenden") : vtr("Medienbereich einblenden"));
    m_timeline->setVisible(editing);
    m_timeline->setToolTip(panels.showsTimeline ? vtr("Show-Zeitstrahl ausblenden") : vtr("Show-Zeitstrahl einblenden"));
    m_outputSetup->setVisible(editing);
    m_inspector->setVisible(editing);
    m_inspector->setToolTip(panels.showsInspector ? vtr("Inspektor ausblenden") : vtr("Inspektor einblenden"));
    // The position button makes sense just beside a shown inspector; its icon and tooltip are kept
    // current even while it is hidden.
    m_placement->setVisible(editing && panels.showsInspector);
    m_placement->setIcon(systemSymbol(toggleSymbolName(panels.inspectorPlacement)));
    m_placement->setToolTip(toggleHelp(panels.inspectorPlacement));
    m_outputsColumn->setToolTip(panels.isOutputsColumnCollapsed ? vtr("Ausgaben mit Vorschau einblenden")
                                                                : vtr("Ausgaben-Spalte einklappen"));
}

} // namespace vorlane
