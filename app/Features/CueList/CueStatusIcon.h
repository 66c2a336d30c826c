#pragma once

#include "Features/CueList/CueStatus.h"

#include <QWidget>

#include <optional>

namespace vorlane {

// The status symbol in its colour with its help text as tooltip; without a
// status an empty place of the same size.
class CueStatusIcon final : public QWidget {
    Q_OBJECT
public:
    explicit CueStatusIcon(std::optional<CueStatus> status = std::nullopt, QWidget* parent = nullptr);

    const std::optional<CueStatus>& status() const { return m_status; }
    void setStatus(std::optional<CueStatus> status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<CueStatus> m_status;
};

} // namespace vorlane
