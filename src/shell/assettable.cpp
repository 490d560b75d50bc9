/*
 * Turns a request path into an unpacked file in steps: the path becomes a table key, the key finds
 * an entry, and the entry's slice of the linked blob is decompressed. A failed step comes back as
 * an empty optional. The functions share only constant generated tables, so they need no set-up or
 * call order.
 */
#include "shell/assettable.h"

#include <QUrl>

#include <brotli/decode.h>

#include <algorithm>
#include <array>

extern "C" {
extern const unsigned char folio_assets_blob[];
extern const unsigned char folio_assets_blob_end[];
}

namespace folio {
namespace {

// Scans the table from the start and compares UTF-8 bytes exactly, so letter case counts. The
// result points into the generated table; null means no such key.
const AssetEntry *findEntry(const QString &key)
{
    const QByteArray wanted = key.toUtf8();
    const auto *begin = generated::kAssetEntries;
    const auto *end = begin + generated::kAssetEntryCount;
    const auto *found = std::find_if(begin, end, [&](const AssetEntry &e) { return wanted == e.key; });
    return found == end ? nullptr : found;
}

std::optional<QByteArray> decompress(const AssetEntry &entry)
{
    QByteArray out(static_cast<qsizetype>(entry.rawSize), Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the number of bytes written. A shorter
    // result is refused too, because the rest of the uninitialized buffer would be garbage.
    std::size_t outSize = entry.rawSize;
    const auto result = BrotliDecoderDecompress(entry.size, folio_assets_blob + entry.offset, &outSize,
                                                reinterpret_cast<uint8_t *>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || outSize != entry.rawSize)
        return std::nullopt;
    return out;
}

} // namespace

std::optional<QString> AssetTable::resolveKey(const QString &requestPath)
{
    QString path = requestPath;
    // Runs before decoding, so a trailing %2F is not dropped here.
    if (path.endsWith(u'/'))
        path.chop(1);
    path = QUrl::fromPercentEncoding(path.toUtf8());
    if (path.isEmpty())
        path = QStringLiteral("index.html");
    else if (path.startsWith(u'/'))
        path.remove(0, 1);

    const QString key = u'/' + path.split(u'/').join(u'/');
    // Order decides: "/notes/" tries "/notes", "/notes.html", "/notes/index.html", then
    // "/index.html". An unknown path thus gets the start page.
    const std::array candidates{key, key + QStringLiteral(".html"), key + QStringLiteral("/index.html"),
                                QStringLiteral("/index.html")};
    for (const QString &candidate : candidates) {
        if (findEntry(candidate))
            return candidate;
    }
    return std::nullopt;
}

std::optional<Asset> AssetTable::lookup(const QString &requestPath)
{
    const auto key = resolveKey(requestPath);
    if (!key)
        return std::nullopt;
    auto bytes = body(*key);
    if (!bytes)
        return std::nullopt;
    // The type follows the key that answered, not the request: "/notes" answered by "/notes.html"
    // goes out as text/html.
    return Asset{*key, contentTypeFor(*key), std::move(*bytes)};
}

std::optional<QByteArray> AssetTable::body(const QString &key)
{
    const AssetEntry *entry = findEntry(key);
    if (!entry)
        return std::nullopt;
    return decompress(*entry);
}

QStringList AssetTable::keys()
{
    QStringList all;
    for (std::size_t i = 0; i < generated::kAssetEntryCount; ++i)
        all << QString::fromUtf8(generated::kAssetEntries[i].key);
    return all;
}

QByteArray AssetTable::contentTypeFor(const QString &key)
{
    // Vite's module scripts are fetched in CORS mode and must answer a
    // JavaScript type, or the engine refuses to run them.
    static const std::array<std::pair<const char *, const char *>, 6> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".svg", "image/svg+xml"},
        {".woff2", "font/woff2"},
        {".txt", "text/plain"},
    }};
    for (const auto &[extension, type] : types) {
        if (key.endsWith(QLatin1String(extension)))
            return type;
    }
    return "application/octet-stream";
}

QStringList AssetTable::scriptHashSources()
{
    QStringList sources;
    // A null pointer ends the list; it has no separate count.
    for (const char *const *source = generated::kScriptHashSources; *source; ++source)
        sources << QString::fromLatin1(*source);
    return sources;
}

QString AssetTable::contentSecurityPolicy()
{
    return QString::fromUtf8(generated::kContentSecurityPolicy);
}

} // namespace folio
