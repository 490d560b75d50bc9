#pragma once

#include <QByteArrayView>
#include <QString>

namespace folio {

/// Decodes a percent-encoded request-header value: "%" and two hex digits
/// become that byte, every other byte (a lone "%", "+") stays as it is, and
/// the bytes are read as UTF-8 with U+FFFD for invalid sequences.
[[nodiscard]] QString percent_decode(QByteArrayView value);

/// Whether a header value holds only visible ASCII: tab and blank to tilde.
[[nodiscard]] bool isVisibleAsciiHeader(QByteArrayView value);

} // namespace folio
