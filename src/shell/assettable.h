#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <optional>

namespace folio {

/// One embedded file: its key (an absolute path of the web build output) and
/// where its brotli-compressed bytes lie in the embedded blob.
struct AssetEntry {
    const char *key;
    std::size_t offset;
    std::size_t size;
    std::size_t rawSize;
};

/// A served file: the key that answered, its content type and its bytes.
struct Asset {
    QString key;
    QByteArray contentType;
    QByteArray body;
};

/// The web application built into the executable. Nothing is read from disk,
/// and bodies are decompressed on every request, never cached.
class AssetTable final {
public:
    /// Answers a request path by the lookup rule: one trailing slash dropped,
    /// percent-decoded, then the key itself, key.html, key/index.html and
    /// finally the start page. Empty when even the start page is missing or a
    /// body does not decompress.
    [[nodiscard]] static std::optional<Asset> lookup(const QString &requestPath);

    /// The key that answers a request path, without decompressing anything.
    [[nodiscard]] static std::optional<QString> resolveKey(const QString &requestPath);

    [[nodiscard]] static QStringList keys();
    [[nodiscard]] static std::optional<QByteArray> body(const QString &key);
    [[nodiscard]] static QByteArray contentTypeFor(const QString &key);

    /// One 'sha256-…' source per script of the build, in build-walk order.
    [[nodiscard]] static QStringList scriptHashSources();
    /// The policy written into index.html, hash sources included.
    [[nodiscard]] static QString contentSecurityPolicy();
};

namespace generated {
extern const AssetEntry kAssetEntries[];
extern const std::size_t kAssetEntryCount;
extern const char *const kScriptHashSources[];
extern const char kContentSecurityPolicy[];
} // namespace generated

} // namespace folio
