#include "shell/appscheme.h"

#include "shell/assettable.h"
#include "shell/manifest.h"

#include <QBuffer>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

namespace folio {

AppSchemeHandler::AppSchemeHandler(QObject *parent) : QWebEngineUrlSchemeHandler(parent) {}

void AppSchemeHandler::registerScheme()
{
    QWebEngineUrlScheme scheme(QString::fromUtf16(kAppScheme).toLatin1());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Secure makes the origin a secure context (crypto.subtle); CorsEnabled lets
    // Vite's crossorigin module scripts load. LocalScheme would block http(s).
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled);
    QWebEngineUrlScheme::registerScheme(scheme);
}

void AppSchemeHandler::requestStarted(QWebEngineUrlRequestJob *job)
{
    const QUrl url = job->requestUrl();
    if (url.host() != QString::fromUtf16(kAppHost)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto asset = AssetTable::lookup(url.path(QUrl::FullyEncoded));
    if (!asset) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job takes the device over and deletes it with the request.
    auto *buffer = new QBuffer(job);
    buffer->setData(std::move(asset->body));
    buffer->open(QIODevice::ReadOnly);
    job->reply(asset->contentType, buffer);
}

} // namespace folio
