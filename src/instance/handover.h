#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

namespace folio {

/// What a second copy hands to the running one.
struct HandOver {
    QString workingDirectory;
    QStringList arguments; ///< program path first

    bool operator==(const HandOver &) const = default;
};

/// Frames on the single-instance socket: a 4-byte big-endian length, then
/// that many bytes of UTF-8 JSON. Frames over the cap are refused whole.
namespace handover {

inline constexpr qsizetype kMaxFrameBytes = 256 * 1024;
/// The running copy's answer once it has the whole message.
inline constexpr char kAck = '\x01';

[[nodiscard]] QByteArray encode(const HandOver &message);

struct Incomplete {};
struct Invalid {};
using ReadResult = std::variant<Incomplete, Invalid, HandOver>;

/// Collects bytes as they arrive and gives the message once it is whole.
class Reader final {
public:
    ReadResult feed(const QByteArray &bytes);

private:
    QByteArray m_buffer;
};

} // namespace handover
} // namespace folio
