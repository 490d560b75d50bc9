/*
 * Orders version texts by parsing each into core numbers and optional pre-release identifiers,
 * then comparing position by position until one differs. The identifiers are views into the
 * caller's text, so a parsed Version must not outlive it.
 */
#include "update/versionorder.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <optional>

namespace folio {
namespace {

struct Version {
    QList<qulonglong> core;
    // Empty for a release, which is what ranks it above a pre-release with the same core.
    std::optional<QList<QStringView>> preRelease;
};

// Reads the ASCII digits at the front: "12b" gives 12. No digits, or a number too large for 64
// bits, gives 0.
qulonglong leadingNumber(QStringView part)
{
    qsizetype digits = 0;
    while (digits < part.size() && part[digits].isDigit() && part[digits].unicode() < 0x80)
        ++digits;
    bool ok = false;
    const qulonglong value = part.first(digits).toULongLong(&ok);
    return ok ? value : 0;
}

// "v1.2.0-rc.1+5" becomes core 1, 2, 0 and pre-release "rc", "1".
Version parse(QStringView text)
{
    text = text.trimmed();
    if (text.startsWith(u'v') || text.startsWith(u'V'))
        text = text.sliced(1);
    // Cut before looking for the dash, since build metadata may hold one: "1.0+a-b" is a release.
    if (const qsizetype plus = text.indexOf(u'+'); plus >= 0)
        text = text.first(plus);
    Version version;
    const qsizetype dash = text.indexOf(u'-');
    const QStringView core = dash >= 0 ? text.first(dash) : text;
    for (const QStringView part : core.split(u'.'))
        version.core.append(leadingNumber(part));
    if (dash >= 0) {
        QList<QStringView> identifiers;
        for (const QStringView id : text.sliced(dash + 1).split(u'.'))
            identifiers.append(id);
        version.preRelease = identifiers;
    }
    return version;
}

bool isNumeric(QStringView id)
{
    return !id.isEmpty() && std::ranges::all_of(id, [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int sign(int value) { return (value > 0) - (value < 0); }

int compareIdentifiers(QStringView a, QStringView b)
{
    const bool numericA = isNumeric(a);
    const bool numericB = isNumeric(b);
    if (numericA && numericB) {
        // Compared as numbers of any length: strip leading zeros, then the
        // longer is larger.
        while (a.size() > 1 && a.front() == u'0')
            a = a.sliced(1);
        while (b.size() > 1 && b.front() == u'0')
            b = b.sliced(1);
        if (a.size() != b.size())
            return a.size() < b.size() ? -1 : 1;
        // With equal lengths and digits only, text order is numeric order.
        return sign(a.compare(b));
    }
    // A numeric identifier sorts below a textual one, so "1.0-2" comes before "1.0-rc".
    if (numericA != numericB)
        return numericA ? -1 : 1;
    // By UTF-16 code units, as the page's comparison does.
    return sign(a.compare(b, Qt::CaseSensitive));
}

} // namespace

int compareVersions(QStringView a, QStringView b)
{
    const Version left = parse(a);
    const Version right = parse(b);
    const qsizetype positions = std::max(left.core.size(), right.core.size());
    for (qsizetype i = 0; i < positions; ++i) {
        // value() supplies 0 past the end, which makes "1.2" equal to "1.2.0".
        const qulonglong x = left.core.value(i, 0);
        const qulonglong y = right.core.value(i, 0);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (!left.preRelease && !right.preRelease)
        return 0;
    if (!left.preRelease || !right.preRelease)
        return left.preRelease ? -1 : 1;
    const auto &l = *left.preRelease;
    const auto &r = *right.preRelease;
    for (qsizetype i = 0; i < std::min(l.size(), r.size()); ++i) {
        if (const int order = compareIdentifiers(l[i], r[i]); order != 0)
            return order;
    }
    // All shared identifiers match, so the longer list is larger: "rc" sorts below "rc.1".
    // Likewise "rc.2" sorts below "rc.10", but that is settled in the loop, by digit count.
    return l.size() == r.size() ? 0 : (l.size() < r.size() ? -1 : 1);
}

} // namespace folio
