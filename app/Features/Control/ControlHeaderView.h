#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QToolButton;

namespace vorlane {
class SettingsHub;

// The row at the top of a control window: the buttons that show and hide its
// panels, the application icon and word mark, the trade-fair switch, the
// outputs setup and the outputs column button. It keeps no state: each button
// writes one setting (seen at once by every window) or asks the window to open
// its outputs setup, and the row shows the settings as they are.
class ControlHeaderView final : public QWidget {
    Q_OBJECT
public:
    // settings and tradeShow (the checkable "Messe-Modus", shared with the
    // playback menu) must outlive the header.
    ControlHeaderView(SettingsHub& settings, QAction* tradeShow, std::function<void()> openOutputSetup,
        QWidget* parent = nullptr);

    // Shows the settings as they are now.
    void refresh();

    QToolButton* mediaButton() const { return m_media; }
    QToolButton* tradeShowButton() const { return m_tradeShow; }
    QToolButton* timelineButton() const { return m_timeline; }
    QToolButton* outputSetupButton() const { return m_outputSetup; }
    QToolButton* inspectorButton() const { return m_inspector; }
    QToolButton* placementButton() const { return m_placement; }
    QToolButton* outputsColumnButton() const { return m_outputsColumn; }

private:
    SettingsHub& m_settings;
    QToolButton* m_media;
    QToolButton* m_tradeShow;
    QToolButton* m_timeline;
    QToolButton* m_outputSetup;
    QToolButton* m_inspector;
    QToolButton* m_placement;
    QToolButton* m_outputsColumn;
};

} // namespace vorlane
