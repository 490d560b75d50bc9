/*
 * Composes the comment a release is signed with and judges the one found in an update's signature.
 * The check goes from form to offered version to order against the running version, and the first
 * rule broken supplies the refusal.
 */
#include "update/signedversion.h"

#include "update/versionorder.h"

#include <QStringList>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QStringView kProduct = u"quillhaven";

} // namespace

QString trustedCommentFor(const QString &version, const QString &platform)
{
    return kProduct.toString() + u' ' + version + u' ' + platform;
}

std::expected<void, QString> checkSignedVersion(QByteArrayView trustedComment, const QString &offeredVersion,
                                                const QString &runningVersion, const QString &platform)
{
    // Malformed UTF-8 becomes replacement characters here, so encoding it again gives other bytes
    // and the comparison below refuses it.
    const QString comment = QString::fromUtf8(trustedComment);
    // Empty parts are kept: a doubled or trailing blank makes a fourth part and fails the count.
    const QStringList parts = comment.split(u' ');
    // Exactly three words with single blanks between them: nothing else
    // written by a signing run can pass for a version.
    if (comment.toUtf8() != trustedComment || parts.size() != 3 || parts[0] != kProduct || parts[1].isEmpty()
        || parts[2] != platform)
        return std::unexpected(u"The update's signature does not name a Quillhaven version for this computer."_s);
    const QString &signedVersion = parts[1];
    if (signedVersion != offeredVersion)
        return std::unexpected(
            u"The update's signature is for version %1, not for the offered %2."_s.arg(signedVersion, offeredVersion));
    // Zero is refused as well, so the running version cannot be installed over itself.
    if (compareVersions(signedVersion, runningVersion) <= 0)
        return std::unexpected(u"The update's signature is for version %1, which is not newer than this one (%2)."_s.arg(
            signedVersion, runningVersion));
    return {};
}

} // namespace folio
