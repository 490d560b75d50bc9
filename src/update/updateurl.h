#pragma once

#include <QUrl>

namespace folio {

/// Whether the updater may fetch from `url` (manifest, download, each
/// redirect): HTTPS only; test builds also plain HTTP to 127.0.0.1.
[[nodiscard]] bool isAllowedUpdateUrl(const QUrl &url, bool testBuild);

/// The manifest's address. Release builds: the update server's, fixed at
/// build time. Test builds: `testEndpoint` (the environment's) when it is
/// http://127.0.0.1:<port>/…, else a closed port of this machine, so that no
/// test ever reaches out.
[[nodiscard]] QUrl updateEndpoint(bool testBuild, const QString &updateHost, const QString &testEndpoint);

/// The address this build uses, from its settings and environment.
[[nodiscard]] QUrl currentUpdateEndpoint();

} // namespace folio
