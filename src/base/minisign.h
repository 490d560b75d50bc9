#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>

namespace folio {

/// A minisign public key: its 8-byte key id and 32-byte Ed25519 key.
struct MinisignPublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

/// The build setting: the public key file (comment line and key line),
/// base64-encoded as one line. None for an empty or malformed setting.
[[nodiscard]] std::optional<MinisignPublicKey> parseMinisignKeySetting(QByteArrayView setting);

/// The text of a public key file. None when malformed.
[[nodiscard]] std::optional<MinisignPublicKey> parseMinisignKeyFile(QByteArrayView text);

/// Checks one file against a `.minisig` text as its bytes arrive: "ED"
/// signatures (BLAKE2b-512 of the file, signed) are hashed chunk by chunk;
/// legacy "Ed" signatures (the whole file signed) need the whole file at the
/// end. The key ids must be equal, and the trusted comment's own signature
/// must hold too.
class MinisignCheck final {
public:
    /// Fails for a malformed signature text, an unknown algorithm or another
    /// key's id.
    [[nodiscard]] static std::expected<MinisignCheck, QString> begin(const MinisignPublicKey &key,
                                                                     QByteArrayView signatureText);
    MinisignCheck(MinisignCheck &&) noexcept;
    MinisignCheck &operator=(MinisignCheck &&) noexcept;
    ~MinisignCheck();

    /// The trusted comment, once its own signature holds: it can be read
    /// before any byte of the file has arrived.
    [[nodiscard]] std::expected<QByteArray, QString> trustedComment() const;
    /// The next bytes of the file, in order.
    void update(QByteArrayView chunk);
    /// True for a legacy signature: finish() then needs the whole file.
    [[nodiscard]] bool needsWholeFile() const;
    /// The verdict; `wholeFile` is read only for a legacy signature.
    [[nodiscard]] std::expected<void, QString> finish(QByteArrayView wholeFile = {});

private:
    struct State;
    explicit MinisignCheck(std::unique_ptr<State> state);
    std::unique_ptr<State> m_state;
};

/// The verdict once every byte went through update(): a legacy signature
/// maps the whole file at `fd` (opened for reading).
[[nodiscard]] std::expected<void, QString> finishMinisignCheck(MinisignCheck &check, int fd);

/// Checks the file at `fd` from its start: reads it in chunks, or maps it
/// whole for a legacy signature.
[[nodiscard]] std::expected<void, QString> verifyMinisignFile(MinisignCheck &check, int fd);

} // namespace folio
