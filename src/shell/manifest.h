#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

#include <expected>

namespace folio {

struct WindowManifest {
    QString label;
    QString page;
    QString title;
    QSize size;
    QSize minimumSize;
};

struct UpdaterManifest {
    QString endpoint;
    QString publicKey;
    QString installMode;
};

/// The configuration built into the executable. Built once per process before
/// the event loop starts, never changed afterwards.
struct AppManifest {
    QString productName;
    QString version;
    QString identifier;
    QString author;
    QString description;
    WindowManifest window;
    QStringList deepLinkSchemes;
    UpdaterManifest updater;
    QStringList connectOrigins;
    QString contentSecurityPolicy;
    QStringList scriptHashSources;
    bool testBuild = false;
};

/// The app's origin and web profile. IndexedDB and local storage are kept per
/// origin and profile, so these can never change once a notebook was written.
inline constexpr char16_t kAppScheme[] = u"quillhaven";
inline constexpr char16_t kAppHost[] = u"app";
inline constexpr char16_t kProfileName[] = u"folioverse";

/// Builds the manifest; fails only on data that could never have been built.
[[nodiscard]] std::expected<AppManifest, QString> generateContext();

/// Builds the manifest on a thread of its own with an 8 MiB stack and joins it.
[[nodiscard]] std::expected<AppManifest, QString> buildContextOnThread();

} // namespace folio
