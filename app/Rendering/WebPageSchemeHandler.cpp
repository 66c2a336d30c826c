#include "Rendering/WebPageSchemeHandler.h"

#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace vorlane::WebPageScheme {

void registerScheme()
{
    QWebEngineUrlScheme scheme(name.toByteArray());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure, so that pages may use the features browsers keep for secure
    // origins; no local access: a stored page reads only through the handler.
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void Handler::requestStarted(QWebEngineUrlRequestJob* job)
{
    if (job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    const std::optional<QString> file = m_folder ? servedFile(job->requestUrl(), *m_folder) : std::nullopt;
    if (!file) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* device = new QFile(*file, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    static const QMimeDatabase mimeTypes;
    QByteArray type = mimeTypes.mimeTypeForFile(*file, QMimeDatabase::MatchExtension).name().toUtf8();
    job->reply(type, device);
}

} // namespace vorlane::WebPageScheme
