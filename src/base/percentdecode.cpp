/*
 * Decodes percent-encoded header values and tests whether a value is plain visible ASCII.
 */
#include "base/percentdecode.h"

#include <QByteArray>

namespace folio {
namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

QString percent_decode(QByteArrayView value)
{
    QByteArray bytes;
    bytes.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        // An escape needs two bytes after the "%", so a final "%4" is copied unchanged. In "a%41"
        // i is 1, 3 < 4 holds, and 4 * 16 + 1 = 65 gives "A".
        if (value[i] == '%' && i + 2 < value.size()) {
            const int high = hexValue(value[i + 1]);
            const int low = hexValue(value[i + 2]);
            if (high >= 0 && low >= 0) {
                bytes.append(static_cast<char>(high * 16 + low));
                i += 2;
                continue;
            }
        }
        bytes.append(value[i]);
    }
    // QString::fromUtf8 replaces every invalid sequence with U+FFFD.
    return QString::fromUtf8(bytes);
}

bool isVisibleAsciiHeader(QByteArrayView value)
{
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up are refused, so unencoded UTF-8 beyond ASCII fails; an empty value
        // passes.
        if (byte != '\t' && (byte < 0x20 || byte > 0x7e))
            return false;
    }
    return true;
}

} // namespace folio
