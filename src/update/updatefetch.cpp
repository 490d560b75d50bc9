/*
 * Streams one HTTP answer into callbacks while holding it to limits on address, size, silence and
 * pace. start arms two timers and connects the reply; the first data passes through begin, which
 * checks status and length before chunks flow, and handleFinished compares the total at the end.
 * Failures of any kind meet in fail. m_done latches the first outcome, so signals, timers or a
 * cancel that come later change nothing.
 */
#include "update/updatefetch.h"

#include "update/updateurl.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

// How often the pace is looked at, at most.
constexpr int kPaceCheckMs = 1000;

} // namespace

UpdateFetch::UpdateFetch(QNetworkAccessManager *network, FetchLimits limits, QObject *parent)
    : QObject(parent), m_network(network), m_limits(limits), m_idle(new QTimer(this)), m_pace(new QTimer(this))
{
    // Starting a running timer restarts it, so it fires only after idleMs without headers, data or
    // a redirect.
    m_idle->setSingleShot(true);
    m_idle->setInterval(m_limits.idleMs);
    connect(m_idle, &QTimer::timeout, this, [this] { fail(u"The update server stopped answering."_s); });
    // A quarter of the grace, within bounds: the default 60,000 ms gives 15,000 and is cut to
    // 1000, while a grace of 200 ms gives 50.
    m_pace->setInterval(std::clamp(m_limits.graceMs / 4, 10, kPaceCheckMs));
    connect(m_pace, &QTimer::timeout, this, &UpdateFetch::checkPace);
}

UpdateFetch::~UpdateFetch()
{
    // The reply is disconnected first because abort() emits finished, which must not reach a
    // half-destroyed object. The done handler is not called from here.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void UpdateFetch::start(const QUrl &url, StartHandler onStart, ChunkHandler onChunk, DoneHandler onDone)
{
    // Stored before the address is tested, since the refusal below already needs m_onDone.
    m_onStart = std::move(onStart);
    m_onChunk = std::move(onChunk);
    m_onDone = std::move(onDone);
    if (!isAllowedUpdateUrl(url, m_limits.testBuild)) {
        // Answered from the event loop, like every other outcome.
        QTimer::singleShot(0, this, [this] { fail(u"The update address is not allowed: HTTPS only."_s); });
        return;
    }
    QNetworkRequest request(url);
    // With this policy Qt holds each redirect until redirectAllowed is emitted, which gives
    // handleRedirect its say before the next request goes out.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(5);
    m_reply = m_network->get(request);
    // Certificate errors are left to fail the request: never ignored.
    connect(m_reply, &QNetworkReply::redirected, this, &UpdateFetch::handleRedirect);
    connect(m_reply, &QNetworkReply::readyRead, this, &UpdateFetch::handleReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &UpdateFetch::handleFinished);
    connect(m_reply, &QNetworkReply::metaDataChanged, m_idle, qOverload<>(&QTimer::start));
    m_idle->start();
    m_clock.start();
    m_pace->start();
}

bool UpdateFetch::cancel(const QString &reason)
{
    // When this returns true, the done handler has already run inside the call.
    if (m_done)
        return false;
    fail(reason);
    return true;
}

void UpdateFetch::checkPace()
{
    if (m_done)
        return;
    // Each byte that arrived buys time at the lowest rate allowed, so the
    // whole answer has at most the grace plus its length at that rate: a
    // deadline that grows with the announced length, and a trickle that
    // announces a large one is still stopped once it falls behind.
    const qint64 allowedMs = m_limits.graceMs + m_received * 1000 / m_limits.minBytesPerSecond;
    if (m_clock.elapsed() > allowedMs)
        fail(u"The update server sent too little for too long, so the download was stopped."_s);
}

void UpdateFetch::handleRedirect(const QUrl &url)
{
    m_idle->start();
    if (!isAllowedUpdateUrl(url, m_limits.testBuild)) {
        fail(u"The update server sent the request to an address that is not allowed."_s);
        return;
    }
    Q_EMIT m_reply->redirectAllowed();
}

bool UpdateFetch::begin()
{
    // Reached for every batch of data and again at the end, but the checks and the start handler
    // run once.
    if (m_started)
        return true;
    m_started = true;
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status != 200) {
        fail(u"The update server answered with status %1."_s.arg(status));
        return false;
    }
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // -1 stands for an unknown length; then only maxBytes bounds the answer.
    m_announced = length.isValid() ? length.toLongLong() : -1;
    if (m_announced > m_limits.maxBytes) {
        fail(u"The update is larger than allowed."_s);
        return false;
    }
    m_onStart(m_announced);
    // The start handler may have cancelled the fetch, so the flag is read again.
    return !m_done;
}

void UpdateFetch::handleReadyRead()
{
    m_idle->start();
    if (m_done || !begin())
        return;
    // m_done is tested on each round because the chunk handler can cancel too. A read takes at
    // most 1 MiB, which bounds the memory per chunk.
    while (m_reply && m_reply->bytesAvailable() > 0 && !m_done) {
        const QByteArray chunk = m_reply->read(1 << 20);
        m_received += chunk.size();
        // Tested before the chunk is handed on, so bytes beyond the limit never reach the handler.
        if (m_received > m_limits.maxBytes || (m_announced >= 0 && m_received > m_announced)) {
            fail(u"The update is larger than announced or allowed."_s);
            return;
        }
        QString reason;
        if (!m_onChunk(chunk, reason)) {
            fail(reason);
            return;
        }
    }
}

void UpdateFetch::handleFinished()
{
    if (m_done)
        return;
    const QVariant status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt also reports a status such as 404 as an error of the reply; looking at the status first
    // lets the message name it.
    if (!m_started && status.isValid() && status.toInt() != 200) {
        fail(u"The update server answered with status %1."_s.arg(status.toInt()));
        return;
    }
    if (m_reply->error() != QNetworkReply::NoError) {
        fail(u"Could not reach the update server: "_s + m_reply->errorString());
        return;
    }
    // Takes the bytes still buffered. It also runs begin for an empty body, which never emits
    // readyRead.
    handleReadyRead();
    if (m_done || !begin())
        return;
    if (m_announced >= 0 && m_received != m_announced) {
        fail(u"The download ended before all of the update arrived."_s);
        return;
    }
    // Set before the handler runs, so a cancel from inside it returns false and cannot report a
    // second end.
    m_done = true;
    m_idle->stop();
    m_pace->stop();
    m_onDone(std::nullopt);
}

void UpdateFetch::fail(const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    m_idle->stop();
    m_pace->stop();
    if (m_reply) {
        // abort() emits finished at once; without the disconnect it would re-enter handleFinished.
        m_reply->disconnect(this);
        m_reply->abort();
    }
    m_onDone(reason);
}

} // namespace folio
