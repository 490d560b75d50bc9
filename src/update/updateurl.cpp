/*
 * Builds the manifest address and decides which addresses may be fetched. Both rest on the same
 * loopback check, so the endpoint a test build picks here also passes that build's fetch rule.
 */
#include "update/updateurl.h"

#include "base/buildsettings.h"

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

// Port 9 (discard) is closed on any machine this runs tests on.
constexpr char kClosedLocalEndpoint[] = "http://127.0.0.1:9/quillhaven/latest.json";

bool isLocalTestUrl(const QUrl &url)
{
    // port() is -1 when the URL names no port, so the port must be written out. The host is
    // matched as text: localhost does not pass.
    return url.scheme() == u"http"_s && url.host() == u"127.0.0.1"_s && url.port() > 0 && url.userInfo().isEmpty();
}

} // namespace

bool isAllowedUpdateUrl(const QUrl &url, bool testBuild)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https"_s)
        return true;
    return testBuild && isLocalTestUrl(url);
}

QUrl updateEndpoint(bool testBuild, const QString &updateHost, const QString &testEndpoint)
{
    if (!testBuild)
        return QUrl(u"https://"_s + updateHost + u"/quillhaven/latest.json"_s);
    // Strict parsing leaves malformed text as an invalid, empty URL, which fails the check and so
    // selects the closed port.
    const QUrl wanted(testEndpoint, QUrl::StrictMode);
    return isLocalTestUrl(wanted) ? wanted : QUrl(QString::fromLatin1(kClosedLocalEndpoint));
}

QUrl currentUpdateEndpoint()
{
    QString testEndpoint;
#if FOLIO_TEST_BUILD
    testEndpoint = qEnvironmentVariable("FOLIO_TEST_UPDATE_ENDPOINT");
#endif
    return updateEndpoint(FOLIO_TEST_BUILD, QStringLiteral(FOLIO_UPDATE_HOST), testEndpoint);
}

} // namespace folio
