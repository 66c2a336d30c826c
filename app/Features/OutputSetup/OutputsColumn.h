#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace vorlane {
class OutputCard;
class OutputDot;
class OutputWindowManager;

// The narrow panel at the control window's trailing edge: one card with a live
// preview per output of the show the engine plays (whichever window loaded
// it), or, collapsed, a strip of coloured dots. It edits nothing in the
// project; its only actions are black and the test pattern of one output.
// Whoever holds it stores the collapsed flag: the collapse button only asks.
//
// Main thread only.
class OutputsColumn final : public QWidget {
    Q_OBJECT
public:
    static constexpr int expandedWidth = 260;
    static constexpr int collapsedWidth = 36;
    // Makes the live preview of one output; none gives empty frames.
    using PreviewMaker = std::function<QWidget*(const QUuid& outputID)>;

    // The text shown from 4 parallel videos on; empty below.
    static QString parallelVideoWarning(int count);

    // The manager must outlive the column.
    OutputsColumn(OutputWindowManager& outputWindows, PreviewMaker makePreview, QWidget* parent = nullptr);

    bool isCollapsed() const { return m_isCollapsed; }
    void setCollapsed(bool collapsed);

    QToolButton* collapseButton() const { return m_collapseButton; }
    // The cards and dots in the order of the show's outputs.
    std::vector<OutputCard*> cards() const;
    std::vector<OutputDot*> dots() const;
    QLabel* parallelWarning() const { return m_parallelWarning; }
    QLabel* parallelWarningSymbol() const { return m_parallelWarningSymbol; }
    QLabel* collapsedWarning() const { return m_collapsedWarning; }

    // Reads the engine, the manager and the routing again now.
    void refresh();

Q_SIGNALS:
    // The collapse button was pressed: the holder stores the new flag.
    void collapseRequested(bool collapsed);

private:
    void rebuildOutputs();
    void watchControllers();
    void applyCollapsed();

    OutputWindowManager& m_outputWindows;
    PreviewMaker m_makePreview;
    bool m_isCollapsed = false;
    QToolButton* m_collapseButton;
    QWidget* m_expanded;
    QWidget* m_collapsed;
    QVBoxLayout* m_header;
    QVBoxLayout* m_strip;
    QVBoxLayout* m_cardStack;
    QVBoxLayout* m_dotStack;
    QWidget* m_parallelWarningRow;
    QLabel* m_parallelWarning;
    QLabel* m_parallelWarningSymbol;
    QLabel* m_collapsedWarning;
    std::vector<QUuid> m_outputIDs;
    std::vector<OutputCard*> m_cards;
    std::vector<OutputDot*> m_dots;
    QObject* m_controllerWatch = nullptr;
};

} // namespace vorlane
