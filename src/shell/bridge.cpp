#include "shell/bridge.h"

#include "shell/capabilities.h"
#include "shell/dispatcher.h"
#include "shell/manifest.h"
#include "shell/shellservices.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>
#include <QWebEnginePage>

namespace folio {

Bridge::Bridge(QWebEnginePage *page, ShellServices *services, QObject *parent)
    : QObject(parent), m_page(page), m_services(services)
{
    // A new document starts with no half-sent bodies.
    connect(page, &QWebEnginePage::loadStarted, this, [this] {
        m_bodies.clear();
        m_brokenBodies.clear();
    });
}

namespace {

QString toJsonText(const QJsonValue &value)
{
    // QJsonDocument holds only arrays and objects: wrap, then unwrap.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(wrapped.mid(1, wrapped.size() - 2));
}

} // namespace

void Bridge::emitToPage(const QString &name, const QJsonValue &payload)
{
    Q_EMIT eventEmitted(name, toJsonText(payload));
}

bool Bridge::isTrustedCaller() const
{
    // Only the app's own origin may call; the page never holds anything else
    // in its top frame (WebPage refuses such navigation), but a call that
    // races a navigation must not reach the host.
    const QUrl url = m_page->url();
    return url.scheme() == QString::fromUtf16(kAppScheme) && url.host() == QString::fromUtf16(kAppHost);
}

void Bridge::answer(int callId, const QJsonValue &value, bool ok)
{
    Q_EMIT answered(callId, ok, toJsonText(value));
}

bool Bridge::handleBodyChunk(int callId, const QString &base64)
{
    if (!isTrustedCaller())
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) {
        m_brokenBodies.insert(callId, true);
        return true;
    }
    m_bodies[callId].append(*decoded);
    return true;
}

void Bridge::dropBody(int callId)
{
    if (!isTrustedCaller())
        return;
    m_bodies.remove(callId);
    m_brokenBodies.remove(callId);
}

void Bridge::handleInvoke(int callId, const QString &name, const QJsonValue &args, const QJsonObject &headers,
                          bool rawBody)
{
    // A caller that is not the app gets no answer at all.
    if (!isTrustedCaller())
        return;
    QByteArray body = m_bodies.take(callId);
    if (m_brokenBodies.remove(callId)) {
        answer(callId, QStringLiteral("The request body could not be read"), false);
        return;
    }
    HostRequest request;
    request.command = name;
    if (rawBody)
        request.body = std::move(body);
    else
        request.body = args;
    for (auto it = headers.begin(); it != headers.end(); ++it)
        request.headers.insert(it.key().toLower(), it.value().toString().toUtf8());
    request.page = m_page;

    // Some commands answer after this returns; the page may be gone by then.
    QPointer<Bridge> self(this);
    const bool handled = invoke_handler(request, [self, callId](const CommandResult &result) {
        if (!self)
            return;
        if (result)
            self->answer(callId, *result, true);
        else
            self->answer(callId, result.error(), false);
    });
    if (!handled)
        answer(callId, unknownCommandText(name), false);
}

void Bridge::handleShellCall(int callId, const QString &name, const QJsonObject &args)
{
    if (!isTrustedCaller())
        return;
    if (!isShellServiceGranted(name)) {
        answer(callId, QStringLiteral("%1 is not allowed").arg(name), false);
        return;
    }
    QPointer<Bridge> self(this);
    m_services->call(name, args, [self, callId](const CommandResult &result) {
        if (!self)
            return;
        if (result)
            self->answer(callId, *result, true);
        else
            self->answer(callId, result.error(), false);
    });
}

} // namespace folio
