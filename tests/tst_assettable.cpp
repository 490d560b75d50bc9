/*
 * Checks the embedded page files through AssetTable: how a request path finds its file, which
 * content type goes with it, and that the script hashes and the security policy agree with the
 * embedded bytes. Expected values are partly derived from the table itself, because the names of
 * the built scripts and stylesheets are matched by pattern and not written out here.
 */
#include "shell/assettable.h"

#include <QCryptographicHash>
#include <QRegularExpression>

#include <gtest/gtest.h>

using folio::AssetTable;

namespace {

// Returns the first key the pattern matches, or an empty string if none does, which callers must
// rule out before using it as a path.
QString firstKey(const QString &pattern)
{
    const QRegularExpression re(pattern);
    for (const QString &key : AssetTable::keys()) {
        if (re.match(key).hasMatch())
            return key;
    }
    return {};
}

} // namespace

TEST(AssetTable, LookupFollowsTheFallbacksToTheStartPage)
{
    // The part after "index-" is left open, so the test does not depend on one particular build's
    // file names.
    const QString script = firstKey(QStringLiteral("^/assets/index-.*\\.js$"));
    const QString stylesheet = firstKey(QStringLiteral("^/assets/index-.*\\.css$"));
    ASSERT_FALSE(script.isEmpty());
    ASSERT_FALSE(stylesheet.isEmpty());

    // Pairs a requested path with the key that must answer it. Paths without a file of their own,
    // even a missing font, end at the start page; a trailing slash is dropped, and percent escapes
    // are decoded, as "%69ndex-" stands for "index-".
    const struct {
        QString path;
        QString key;
    } cases[] = {
        {QString(), QStringLiteral("/index.html")},
        {QStringLiteral("/"), QStringLiteral("/index.html")},
        {QStringLiteral("/index.html"), QStringLiteral("/index.html")},
        {QStringLiteral("/index"), QStringLiteral("/index.html")},
        {QStringLiteral("/x/y"), QStringLiteral("/index.html")},
        {QStringLiteral("/notes/"), QStringLiteral("/index.html")},
        {QStringLiteral("/assets/caveat-latin-400-normal-missing.woff2"), QStringLiteral("/index.html")},
        {script, script},
        {script + u'/', script},
        {QString(script).replace(QStringLiteral("index-"), QStringLiteral("%69ndex-")), script},
        {stylesheet, stylesheet},
        {QStringLiteral("/favicon.svg"), QStringLiteral("/favicon.svg")},
    };
    for (const auto &c : cases) {
        const auto asset = AssetTable::lookup(c.path);
        // Stops the test here, since the next lines dereference the result.
        ASSERT_TRUE(asset.has_value()) << qPrintable(c.path);
        EXPECT_EQ(asset->key, c.key) << qPrintable(c.path);
        EXPECT_FALSE(asset->body.isEmpty()) << qPrintable(c.path);
    }
}

TEST(AssetTable, ContentTypeFollowsTheExtension)
{
    // Most of these keys are made up: the type has to come from the extension alone, without the
    // file being in the table.
    const struct {
        const char *key;
        const char *type;
    } cases[] = {
        {"/index.html", "text/html"},   {"/assets/a.js", "text/javascript"}, {"/assets/a.css", "text/css"},
        {"/favicon.svg", "image/svg+xml"}, {"/assets/f.woff2", "font/woff2"}, {"/NOTICE.txt", "text/plain"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AssetTable::contentTypeFor(QString::fromLatin1(c.key)), QByteArray(c.type)) << c.key;
}

TEST(AssetTable, EveryFileIsEmbeddedAndDecompresses)
{
    const QStringList keys = AssetTable::keys();
    EXPECT_TRUE(keys.contains(QStringLiteral("/index.html")));
    for (const QString &key : keys) {
        EXPECT_TRUE(key.startsWith(u'/')) << qPrintable(key);
        EXPECT_TRUE(AssetTable::body(key).has_value()) << qPrintable(key);
    }
}

TEST(AssetTable, OneHashSourcePerScriptMatchingItsBytes)
{
    // Built in the order of keys(), and the lists are compared whole, so a different order of the
    // hash sources fails as well.
    QStringList expected;
    for (const QString &key : AssetTable::keys()) {
        if (!key.endsWith(QStringLiteral(".js")))
            continue;
        const QByteArray digest = QCryptographicHash::hash(*AssetTable::body(key), QCryptographicHash::Sha256);
        expected << QStringLiteral("'sha256-%1'").arg(QString::fromLatin1(digest.toBase64()));
    }
    ASSERT_GE(expected.size(), 2) << "the main script and at least one lazy chunk";
    EXPECT_EQ(AssetTable::scriptHashSources(), expected);
    // The opening quote and "sha256-" take 8 characters, the Base64 of 32 bytes takes 44 and the
    // closing quote 1, which makes 53.
    for (const QString &source : expected)
        EXPECT_EQ(source.size(), 53);
}

TEST(AssetTable, StartPageCarriesThePolicyAsItsFirstMetaElement)
{
    const QString policy = AssetTable::contentSecurityPolicy();
    QStringList scriptSrc = {QStringLiteral("'self'")};
    scriptSrc << AssetTable::scriptHashSources();

    const QStringList directives = policy.split(QStringLiteral("; "));
    const QStringList names = {
        QStringLiteral("default-src"), QStringLiteral("script-src"), QStringLiteral("style-src"),
        QStringLiteral("img-src"),     QStringLiteral("font-src"),   QStringLiteral("media-src"),
        QStringLiteral("connect-src"), QStringLiteral("object-src"), QStringLiteral("base-uri"),
        QStringLiteral("form-action"),
    };
    // Must stop on a mismatch, because the checks below index directives by position.
    ASSERT_EQ(directives.size(), names.size()) << qPrintable(policy);
    for (qsizetype i = 0; i < names.size(); ++i)
        EXPECT_TRUE(directives[i].startsWith(names[i] + u' ')) << qPrintable(directives[i]);
    EXPECT_EQ(directives[0], QStringLiteral("default-src 'self'"));
    EXPECT_EQ(directives[1], QStringLiteral("script-src ") + scriptSrc.join(u' '));
    EXPECT_EQ(directives[2], QStringLiteral("style-src 'self' 'unsafe-inline'"));
    EXPECT_EQ(directives[3], QStringLiteral("img-src 'self' blob: data:"));
    EXPECT_EQ(directives[4], QStringLiteral("font-src 'self' data:"));
    EXPECT_EQ(directives[5], QStringLiteral("media-src 'self' blob:"));
    // Only the beginning is fixed here; further sources may follow.
    EXPECT_TRUE(directives[6].startsWith(QStringLiteral("connect-src 'self' data: ")));
    EXPECT_EQ(directives[7], QStringLiteral("object-src 'none'"));
    EXPECT_EQ(directives[8], QStringLiteral("base-uri 'self'"));
    EXPECT_EQ(directives[9], QStringLiteral("form-action 'none'"));
    EXPECT_FALSE(policy.contains(QStringLiteral("unsafe-eval")));

    const QString html = QString::fromUtf8(*AssetTable::body(QStringLiteral("/index.html")));
    // A policy in a meta element governs only what comes after it, so it has to stand before the
    // first script. The second search makes sure there is no other http-equiv element.
    const qsizetype meta = html.indexOf(QStringLiteral("http-equiv"));
    ASSERT_GE(meta, 0);
    EXPECT_LT(meta, html.indexOf(QStringLiteral("<script")));
    EXPECT_EQ(html.indexOf(QStringLiteral("http-equiv"), meta + 1), -1);
    // The attribute is delimited by double quotes, so any inside the policy must appear escaped.
    // The copy is needed because replace() changes the string in place.
    EXPECT_TRUE(html.contains(QStringLiteral("content=\"") + QString(policy).replace(u'"', QStringLiteral("&quot;"))));
}
