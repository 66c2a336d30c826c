#pragma once

#include "Rendering/WebPageScheme.h"

#include <QWebEngineUrlSchemeHandler>

#include <optional>

namespace vorlane::WebPageScheme {

// Registers the scheme with the engine; once, before the engine's first
// profile or view is made.
void registerScheme();

// Answers the scheme's requests of one web view: only GET requests for files
// inside its folder; everything else is "not found".
class Handler final : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void setFolder(std::optional<QString> folder) { m_folder = std::move(folder); }
    const std::optional<QString>& folder() const { return m_folder; }
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    std::optional<QString> m_folder;
};

} // namespace vorlane::WebPageScheme
