#pragma once

#include "Features/Output/OutputWindowManager.h"
#include "Model/OutputDefinition.h"

#include <QColor>
#include <QString>
#include <QToolButton>
#include <QUuid>
#include <QWidget>

#include <functional>

class QLabel;

namespace vorlane {
class OutputPreviewCorners;
class BlackButton;
struct CueShow;

// What an output card's status line says, with its symbol and colour.
struct OutputStatusLine {
    QString text;
    QString symbol;
    QColor color;
    friend bool operator==(const OutputStatusLine&, const OutputStatusLine&) = default;
};

// Black wins over the test pattern, which wins over where the output is shown.
OutputStatusLine outputStatusLine(bool isBlack, bool showsTestPattern, const OutputStatus& status);

// Whether a routed, connected device of one of the output's segments warps its
// picture with a corner pin.
bool showsCornerPinMark(const CueShow& show, const QUuid& outputID, const OutputRouting& routing,
    const std::vector<Display>& displays);

// A filled circle in an output's colour; ringed in the critical colour while
// the output is black.
class OutputDot final : public QWidget {
public:
    OutputDot(int diameter, QWidget* parent = nullptr);
    const QColor& color() const { return m_color; }
    void setColor(const QColor& color);
    bool isRinged() const { return m_isRinged; }
    void setRinged(bool ringed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_diameter;
    QColor m_color;
    bool m_isRinged = false;
};

// A button that shows whether the output's test pattern is on. A click asks
// for the switch and then shows the flag as the output reports it, never the
// click itself.
class TestPatternToggle final : public QToolButton {
    Q_OBJECT
public:
    explicit TestPatternToggle(std::function<void()> action, QWidget* parent = nullptr);
    bool isOn() const { return isChecked(); }
    void setOn(bool on);

private:
    std::function<void()> m_action;
    bool m_isOn = false;
};

// One output in the outputs column: its colour and name with the corner-pin
// and frame-rate marks, the live preview, the status line and, when the
// output is on an external screen or shows its test pattern, its actions.
class OutputCard final : public QWidget {
    Q_OBJECT
public:
    // preview may be null: an empty frame stands in.
    OutputCard(const QUuid& outputID, OutputWindowManager& outputWindows, QWidget* preview,
        QWidget* parent = nullptr);

    const QUuid& outputID() const { return m_outputID; }
    // Reads everything again from the engine, the manager and the routing.
    void refresh(const OutputDefinition& output, int colorIndex);

    OutputDot* dot() const { return m_dot; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* cornerPinMark() const { return m_cornerPinMark; }
    QLabel* frameRateMark() const { return m_frameRateMark; }
    QWidget* previewFrame() const { return m_previewFrame; }
    QLabel* statusIcon() const { return m_statusIcon; }
    QLabel* statusLabel() const { return m_status; }
    const OutputStatusLine& statusLine() const { return m_statusLine; }
    QWidget* actions() const { return m_actions; }
    BlackButton* blackButton() const { return m_black; }
    TestPatternToggle* testPatternToggle() const { return m_testPattern; }
    const QColor& outlineColor() const { return m_outline; }

private:
    bool showsTestPattern() const;

    QUuid m_outputID;
    OutputWindowManager& m_outputWindows;
    OutputDot* m_dot;
    QLabel* m_name;
    QLabel* m_cornerPinMark;
    QLabel* m_frameRateMark;
    QWidget* m_previewFrame;
    OutputPreviewCorners* m_corners;
    QLabel* m_statusIcon;
    QLabel* m_status;
    QWidget* m_actions;
    BlackButton* m_black;
    TestPatternToggle* m_testPattern;
    OutputStatusLine m_statusLine;
    QColor m_outline;
};

} // namespace vorlane
