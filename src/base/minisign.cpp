/*
 * Parses minisign public keys and signature texts, and checks a file's bytes against them with
 * libsodium. begin() takes the signature text apart and settles the algorithm; the file's bytes
 * then go through update(), and finish() judges the file first and its trusted comment second. A
 * prehashed signature is decided from a running hash, a legacy one from the whole file, which
 * finishMinisignCheck() maps into memory. Both kinds share one State, and finish() uses up its
 * hash, so a check serves one file.
 */
#include "base/minisign.h"

#include <QList>

#include <sodium.h>

#include <cerrno>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr QByteArrayView kTrustedPrefix("trusted comment: ");
constexpr qsizetype kSignatureBytes = 64;
constexpr qsizetype kKeyLineBytes = 2 + 8 + 32;
// Algorithm tag, key id and signature: 2 + 8 + 64 = 74 bytes once decoded.
constexpr qsizetype kSignatureLineBytes = 2 + 8 + kSignatureBytes;
constexpr qsizetype kHashBytes = crypto_generichash_BYTES_MAX; // BLAKE2b-512

const QString kMalformed = u"The update's signature is malformed."_s;
const QString kUnreadable = u"The downloaded update could not be read."_s;
const QString kMismatch = u"The update's signature does not match the file."_s;

bool sodiumReady()
{
    // sodium_init() gives 1 when the library is already initialised, so a negative result alone
    // means failure. The static keeps the first answer for later calls.
    static const bool ready = ::sodium_init() >= 0;
    return ready;
}

std::optional<QByteArray> strictBase64(QByteArrayView text)
{
    // By default Qt skips characters outside the base64 alphabet; with this option one such
    // character fails the whole text.
    auto decoded = QByteArray::fromBase64Encoding(text.toByteArray(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

/// The lines of a minisign text; a final line break is optional.
QList<QByteArrayView> linesOf(QByteArrayView text)
{
    // The lines are views into `text`, so its bytes must outlive them.
    QList<QByteArrayView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArrayView line = text.sliced(start, end - start);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        // Steps over the line break. For "a\nb\n" start goes 0, 2, 4 and the loop ends at the
        // size, so the final break adds no empty line.
        start = end + 1;
    }
    return lines;
}

} // namespace

std::optional<MinisignPublicKey> parseMinisignKeyFile(QByteArrayView text)
{
    const auto lines = linesOf(text);
    if (lines.size() < 2 || !lines[0].startsWith("untrusted comment: "))
        return std::nullopt;
    const auto bytes = strictBase64(lines[1]);
    if (!bytes || bytes->size() != kKeyLineBytes || !bytes->startsWith("Ed"))
        return std::nullopt;
    MinisignPublicKey key;
    // The decoded line is a 2-byte tag, the key id at offset 2 and the key at offset 10. The size
    // check above keeps both copies inside it.
    std::memcpy(key.keyId.data(), bytes->constData() + 2, key.keyId.size());
    std::memcpy(key.key.data(), bytes->constData() + 10, key.key.size());
    return key;
}

std::optional<MinisignPublicKey> parseMinisignKeySetting(QByteArrayView setting)
{
    // Trimmed first, because the strict decoding would refuse a line break left at the end of the
    // setting.
    const auto text = strictBase64(setting.trimmed());
    if (!text || text->isEmpty())
        return std::nullopt;
    return parseMinisignKeyFile(*text);
}

// Holds copies of everything taken from the signature text, so that text may go once begin()
// returns.
struct MinisignCheck::State {
    MinisignPublicKey key;
    bool prehashed = false;
    std::array<unsigned char, kSignatureBytes> signature{};
    QByteArray trustedComment;
    std::array<unsigned char, kSignatureBytes> globalSignature{};
    crypto_generichash_state hash{};
};

MinisignCheck::MinisignCheck(std::unique_ptr<State> state) : m_state(std::move(state)) {}
MinisignCheck::MinisignCheck(MinisignCheck &&) noexcept = default;
MinisignCheck &MinisignCheck::operator=(MinisignCheck &&) noexcept = default;
MinisignCheck::~MinisignCheck() = default;

std::expected<MinisignCheck, QString> MinisignCheck::begin(const MinisignPublicKey &key, QByteArrayView signatureText)
{
    if (!sodiumReady())
        return std::unexpected(u"The signature check could not start."_s);
    const auto lines = linesOf(signatureText);
    if (lines.size() < 4 || !lines[0].startsWith("untrusted comment: ") || !lines[2].startsWith(kTrustedPrefix))
        return std::unexpected(kMalformed);
    // Both lines are decoded and measured before anything is copied, so the fixed-size copies
    // below stay in bounds. Lines after the fourth are ignored.
    const auto signatureLine = strictBase64(lines[1]);
    const auto globalLine = strictBase64(lines[3]);
    if (!signatureLine || signatureLine->size() != kSignatureLineBytes || !globalLine
        || globalLine->size() != kSignatureBytes)
        return std::unexpected(kMalformed);

    auto state = std::make_unique<State>();
    state->key = key;
    const QByteArrayView algorithm = QByteArrayView(*signatureLine).first(2);
    if (algorithm == "ED")
        state->prehashed = true;
    else if (algorithm != "Ed")
        return std::unexpected(u"The update is signed with an unknown algorithm."_s);
    // The key id is only a label: a match gives a clear error for the wrong key, but proves
    // nothing until finish() verifies with the key itself.
    if (std::memcmp(signatureLine->constData() + 2, key.keyId.data(), key.keyId.size()) != 0)
        return std::unexpected(u"The update is signed with another key."_s);
    std::memcpy(state->signature.data(), signatureLine->constData() + 10, kSignatureBytes);
    state->trustedComment = lines[2].sliced(kTrustedPrefix.size()).toByteArray();
    std::memcpy(state->globalSignature.data(), globalLine->constData(), kSignatureBytes);
    // Unkeyed and with the full 64-byte output: other parameters would give another digest, and
    // the signature over it would not hold.
    if (state->prehashed)
        ::crypto_generichash_init(&state->hash, nullptr, 0, kHashBytes);
    return MinisignCheck(std::move(state));
}

void MinisignCheck::update(QByteArrayView chunk)
{
    // A legacy check drops the chunk, so its bytes count only when they are handed to finish().
    if (m_state->prehashed)
        ::crypto_generichash_update(&m_state->hash, reinterpret_cast<const unsigned char *>(chunk.data()),
                                    size_t(chunk.size()));
}

bool MinisignCheck::needsWholeFile() const { return !m_state->prehashed; }

std::expected<void, QString> MinisignCheck::finish(QByteArrayView wholeFile)
{
    State &s = *m_state;
    int verdict = -1;
    if (s.prehashed) {
        // Finalising ends the running hash, so this must come after the last update() and happen
        // once. The signature covers these 64 bytes, not the file itself.
        std::array<unsigned char, kHashBytes> digest{};
        ::crypto_generichash_final(&s.hash, digest.data(), digest.size());
        verdict = ::crypto_sign_verify_detached(s.signature.data(), digest.data(), digest.size(), s.key.key.data());
    } else {
        verdict = ::crypto_sign_verify_detached(s.signature.data(),
                                                reinterpret_cast<const unsigned char *>(wholeFile.data()),
                                                size_t(wholeFile.size()), s.key.key.data());
    }
    if (verdict != 0)
        return std::unexpected(kMismatch);
    if (auto comment = trustedComment(); !comment)
        return std::unexpected(comment.error());
    return {};
}

std::expected<QByteArray, QString> MinisignCheck::trustedComment() const
{
    const State &s = *m_state;
    // The trusted comment is signed together with the file's signature, so
    // that neither can be swapped for another's.
    QByteArray signedComment(reinterpret_cast<const char *>(s.signature.data()), kSignatureBytes);
    // The signed bytes are the 64 raw signature bytes, then the comment without its prefix and
    // line break: a 10-byte comment makes 74 bytes.
    signedComment += s.trustedComment;
    if (::crypto_sign_verify_detached(s.globalSignature.data(),
                                      reinterpret_cast<const unsigned char *>(signedComment.constData()),
                                      size_t(signedComment.size()), s.key.key.data())
        != 0)
        return std::unexpected(u"The update's trusted comment does not match its signature."_s);
    return s.trustedComment;
}

std::expected<void, QString> finishMinisignCheck(MinisignCheck &check, int fd)
{
    if (!check.needsWholeFile())
        return check.finish();
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return std::unexpected(kUnreadable);
    // mmap() refuses a length of zero, so an empty file is checked as an empty view.
    if (info.st_size == 0)
        return check.finish({});
    void *mapped = ::mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped == MAP_FAILED)
        return std::unexpected(kUnreadable);
    // The view is valid only until the munmap() below, so the verdict has to be complete before
    // it.
    auto verdict = check.finish(QByteArrayView(static_cast<const char *>(mapped), qsizetype(info.st_size)));
    ::munmap(mapped, size_t(info.st_size));
    return verdict;
}

// Needs a check that has seen no bytes yet: chunks passed to update() earlier would be hashed
// ahead of the file's start.
std::expected<void, QString> verifyMinisignFile(MinisignCheck &check, int fd)
{
    // A descriptor that was just written through stands at the end of its file, and reading from
    // there would hash nothing.
    if (::lseek(fd, 0, SEEK_SET) != 0)
        return std::unexpected(kUnreadable);
    std::array<char, 1 << 16> chunk{};
    // For a legacy signature the condition is false at once and nothing is read here; otherwise
    // the loop ends at end of file.
    while (!check.needsWholeFile()) {
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::unexpected(kUnreadable);
        if (got == 0)
            break;
        check.update(QByteArrayView(chunk.data(), got));
    }
    return finishMinisignCheck(check, fd);
}

} // namespace folio
