#pragma once

#include <QString>

#include <expected>

namespace folio {

/// Hands URLs and items to the desktop: the system's default handler for a
/// URL in the opener's scope, the file manager for an item. Test builds can
/// log the requests to the file named by FOLIO_TEST_OPENER_LOG instead.
class Opener final {
public:
    static std::expected<void, QString> openUrl(const QString &url);
    static std::expected<void, QString> revealItem(const QString &path);
};

} // namespace folio
