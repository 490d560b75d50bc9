#pragma once

#include <QByteArrayView>
#include <QString>

#include <expected>

namespace folio {

/// The trusted comment that the release signing writes into an update's
/// signature: "quillhaven <version> <platform>", e.g.
/// "quillhaven 1.2.0 linux-x86_64". It is signed with the file, so it is the
/// only version of an update that the key vouches for.
[[nodiscard]] QString trustedCommentFor(const QString &version, const QString &platform);

/// Accepts an update only when its signed comment has exactly that form for
/// this platform, names the offered version, and that version is newer than
/// the running one; otherwise the refusal's sentence.
[[nodiscard]] std::expected<void, QString> checkSignedVersion(QByteArrayView trustedComment,
                                                              const QString &offeredVersion,
                                                              const QString &runningVersion, const QString &platform);

} // namespace folio
