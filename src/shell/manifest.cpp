/*
 * Fills the app's configuration from build constants and the embedded asset table, and hands it
 * out only if it has an identifier and a start page. buildContextOnThread() does the same work on
 * a thread with a larger stack while the caller blocks, then passes on the value or the error.
 */
#include "shell/manifest.h"

#include "base/buildsettings.h"
#include "shell/assettable.h"

#include <QThread>

#include <memory>

namespace folio {

std::expected<AppManifest, QString> generateContext()
{
    AppManifest manifest;
    manifest.productName = QStringLiteral(FOLIO_PRODUCT_NAME);
    manifest.version = QStringLiteral(FOLIO_VERSION);
    manifest.identifier = QStringLiteral(FOLIO_APP_ID);
    manifest.author = QStringLiteral(FOLIO_AUTHOR);
    manifest.description = QStringLiteral(FOLIO_DESCRIPTION);
    // The values are matched by position to label, page, title, size and minimum size; swapping
    // two of the strings would still compile.
    manifest.window = WindowManifest{
        QStringLiteral("main"),           QStringLiteral("index.html"), QStringLiteral("Quillhaven: Folioverse"),
        QSize(1360, 900),                 QSize(960, 640),
    };
    manifest.deepLinkSchemes = {QStringLiteral("folioverse")};
    manifest.updater = UpdaterManifest{
        QStringLiteral("https://") + QStringLiteral(FOLIO_UPDATE_HOST) + QStringLiteral("/quillhaven/latest.json"),
        QStringLiteral(FOLIO_UPDATE_PUBKEY),
        QStringLiteral("passive"),
    };
    manifest.connectOrigins = {QStringLiteral(FOLIO_TOKEN_ORIGIN), QStringLiteral(FOLIO_DRIVE_ORIGIN)};
    manifest.contentSecurityPolicy = AssetTable::contentSecurityPolicy();
    manifest.scriptHashSources = AssetTable::scriptHashSources();
    manifest.testBuild = FOLIO_TEST_BUILD;

    if (manifest.identifier.isEmpty())
        return std::unexpected(QStringLiteral("the application identifier is not set"));
    // The key is the window's page with a leading slash, so a renamed start page must be changed
    // in both places.
    if (!AssetTable::resolveKey(QStringLiteral("/index.html")))
        return std::unexpected(QStringLiteral("the embedded web application has no start page"));
    return manifest;
}

std::expected<AppManifest, QString> buildContextOnThread()
{
    constexpr uint kStackBytes = 8 * 1024 * 1024;
    // Starts as an error because wait() also returns true for a thread that never started.
    std::expected<AppManifest, QString> result = std::unexpected(QStringLiteral("the context thread did not run"));
    std::unique_ptr<QThread> thread(QThread::create([&result] { result = generateContext(); }));
    // The stack size only counts if it is set before start().
    thread->setStackSize(kStackBytes);
    thread->start();
    if (!thread->wait())
        return std::unexpected(QStringLiteral("the context thread did not finish"));
    return result;
}

} // namespace folio
