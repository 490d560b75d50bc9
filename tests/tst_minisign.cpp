/*
 * Checks the minisign verifier against keys and signatures that the `minisign` command makes while
 * the tests run, so that command must be installed. Files, keys and signatures share one temporary
 * folder and are addressed by bare name. A test makes a key, writes a file, signs it, and then
 * asks for a verdict, which folds every stage of parsing and checking into one string. The tests
 * compare that string with "ok" or with the exact error text. The last test covers the key as it
 * is stored in a setting.
 */
#include "base/minisign.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

/// Keys and signatures made by the real minisign tool, at test time.
class Minisign : public ::testing::Test
{
protected:
    QTemporaryDir m_temp;

    // A failed assertion leaves only this function, not the test that called it; the caller goes
    // on, and read() gives empty bytes for a file the tool did not make.
    static void run(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(u"minisign"_s, arguments);
        ASSERT_TRUE(tool.waitForFinished(30000)) << "minisign did not finish";
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    }

    /// Makes a key pair named `name`; gives the public key file's text.
    QByteArray makeKey(const QString &name) const
    {
        // `-W` makes a key without a password; otherwise the tool would wait for one to be typed.
        run({u"-G"_s, u"-W"_s, u"-p"_s, path(name + u".pub"_s), u"-s"_s, path(name + u".key"_s)});
        return read(name + u".pub"_s);
    }

    /// Signs `file` with the key `name`; gives the `.minisig` text.
    QByteArray sign(const QString &name, const QString &file, bool legacy = false) const
    {
        // `-t` sets the trusted comment, which the tool signs along with the signature.
        // RefusesEveryTampering searches for this exact text, so the two must change together.
        QStringList arguments{u"-S"_s, u"-s"_s, path(name + u".key"_s), u"-m"_s, path(file), u"-x"_s,
                              path(file + u".minisig"_s), u"-t"_s, u"version 1.0.10"_s};
        if (legacy)
            arguments << u"-l"_s;
        run(arguments);
        // Signing the same file again overwrites its `.minisig`, so callers keep the returned
        // bytes when they need several signatures of one file.
        return read(file + u".minisig"_s);
    }

    [[nodiscard]] QString path(const QString &name) const { return m_temp.path() + u'/' + name; }

    [[nodiscard]] QByteArray read(const QString &name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void write(const QString &name, const QByteArray &content) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    /// The verdict on the file `name` against `signature`, read from disk as
    /// the updater reads it.
    [[nodiscard]] QString verdict(const QByteArray &keyFile, const QString &name, const QByteArray &signature) const
    {
        const auto key = folio::parseMinisignKeyFile(keyFile);
        if (!key)
            return u"bad key"_s;
        // Takes no file, so whatever is refused here is refused before the file is opened.
        auto check = folio::MinisignCheck::begin(*key, signature);
        if (!check)
            return check.error();
        const int fd = ::open(path(name).toUtf8().constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return u"no file"_s;
        // The descriptor belongs to this function: it is closed after the check whatever the
        // result, and the result is still read afterwards.
        const auto result = folio::verifyMinisignFile(*check, fd);
        ::close(fd);
        return result ? u"ok"_s : result.error();
    }
};

/// The signature line of a `.minisig` text, decoded, changed and put back.
QByteArray withSignatureLine(const QByteArray &minisig, const std::function<void(QByteArray &)> &change)
{
    QList<QByteArray> lines = minisig.split('\n');
    QByteArray bytes = QByteArray::fromBase64(lines[1]);
    change(bytes);
    lines[1] = bytes.toBase64();
    return lines.join('\n');
}

QByteArray payload()
{
    // Byte i is i * 7 modulo 256. As 7 is odd, all 256 byte values occur before the pattern
    // repeats.
    QByteArray bytes;
    for (int i = 0; i < 300'000; ++i)
        bytes.append(char(i * 7));
    return bytes;
}

} // namespace

TEST_F(Minisign, AcceptsPrehashedAndLegacySignatures)
{
    const QByteArray key = makeKey(u"ours"_s);
    write(u"app"_s, payload());
    const QByteArray prehashed = sign(u"ours"_s, u"app"_s);
    // The two letters prove which kind the tool made: "ED" signs a hash of the file, "Ed" the
    // file's own bytes.
    EXPECT_TRUE(QByteArray::fromBase64(prehashed.split('\n')[1]).startsWith("ED"));
    EXPECT_EQ(verdict(key, u"app"_s, prehashed), u"ok"_s);

    const QByteArray legacy = sign(u"ours"_s, u"app"_s, true);
    EXPECT_TRUE(QByteArray::fromBase64(legacy.split('\n')[1]).startsWith("Ed"));
    EXPECT_EQ(verdict(key, u"app"_s, legacy), u"ok"_s);

    // An empty file has a valid signature too, here a legacy one made over no bytes at all.
    write(u"empty"_s, {});
    EXPECT_EQ(verdict(key, u"empty"_s, sign(u"ours"_s, u"empty"_s, true)), u"ok"_s);
}

TEST_F(Minisign, RefusesEveryTampering)
{
    const QByteArray key = makeKey(u"ours"_s);
    const QByteArray otherKey = makeKey(u"other"_s);
    const QByteArray original = payload();
    write(u"app"_s, original);
    const QByteArray good = sign(u"ours"_s, u"app"_s);
    const QByteArray goodLegacy = sign(u"ours"_s, u"app"_s, true);
    const QByteArray others = sign(u"other"_s, u"app"_s);
    QByteArray flipped = original;
    // Flips one bit and keeps the length: 123456 * 7 modulo 256 is 0xC0, which becomes 0xC1.
    flipped[123'456] = char(flipped[123'456] ^ 1);
    write(u"flipped"_s, flipped);
    write(u"truncated"_s, original.first(original.size() - 1));
    write(u"longer"_s, original + "x");

    // Skips the two algorithm letters and takes the eight bytes of key id.
    const QByteArray ourId = QByteArray::fromBase64(good.split('\n')[1]).mid(2, 8);
    // The file and its own signature still match here; only the second signature, which covers the
    // trusted comment, can reveal the edit.
    QByteArray editedComment = good;
    editedComment.replace("trusted comment: version 1.0.10", "trusted comment: version 9.9.9");

    // The expected text shows which check must refuse each case. A foreign signature fails on its
    // key id, but once our id is copied into bytes 2 to 9 it passes that comparison and has to
    // fail on the signature itself.
    const struct {
        const char *label;
        QString file;
        QByteArray signature;
        QString expected;
    } cases[] = {
        {"a flipped byte", u"flipped"_s, good, u"The update's signature does not match the file."_s},
        {"a flipped byte, legacy", u"flipped"_s, goodLegacy, u"The update's signature does not match the file."_s},
        {"a truncated file", u"truncated"_s, good, u"The update's signature does not match the file."_s},
        {"a longer file", u"longer"_s, goodLegacy, u"The update's signature does not match the file."_s},
        {"another key", u"app"_s, others, u"The update is signed with another key."_s},
        {"another key under our key id", u"app"_s,
         withSignatureLine(others, [&](QByteArray &b) { b.replace(2, 8, ourId); }),
         u"The update's signature does not match the file."_s},
        {"an altered key id", u"app"_s, withSignatureLine(good, [](QByteArray &b) { b[5] = char(b[5] ^ 0x10); }),
         u"The update is signed with another key."_s},
        {"an edited trusted comment", u"app"_s, editedComment,
         u"The update's trusted comment does not match its signature."_s},
        {"an unknown algorithm", u"app"_s, withSignatureLine(good, [](QByteArray &b) { b[1] = 'X'; }),
         u"The update is signed with an unknown algorithm."_s},
        {"a truncated signature", u"app"_s, good.first(good.indexOf("trusted comment")),
         u"The update's signature is malformed."_s},
        {"an empty signature", u"app"_s, QByteArray(), u"The update's signature is malformed."_s},
        {"a signature line that is not base64", u"app"_s, QByteArray(good).replace(good.split('\n')[1], "@@@@"),
         u"The update's signature is malformed."_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(verdict(key, c.file, c.signature), c.expected) << c.label;
}

TEST_F(Minisign, ReadsTheKeySettingOrTurnsTheCheckOff)
{
    const QByteArray keyFile = makeKey(u"ours"_s);
    // The setting is the whole key file, comment line included, in base64 once more, so the key
    // line inside it is encoded twice.
    const QByteArray setting = keyFile.toBase64();
    const auto key = folio::parseMinisignKeySetting(setting);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(key->keyId.data()), 8),
              QByteArray::fromBase64(keyFile.split('\n')[1]).mid(2, 8));

    // Blank text, text that is not base64, a key line of three characters, a first line without
    // the comment prefix, and a setting cut in half: each must give no key.
    const QByteArray malformed[] = {
        "",
        "   ",
        "not base64 at all!",
        QByteArray("untrusted comment: x\nRWQ\n").toBase64(),
        QByteArray("no comment line\n" + keyFile.split('\n')[1]).toBase64(),
        setting.first(setting.size() / 2),
    };
    for (const QByteArray &text : malformed)
        EXPECT_FALSE(folio::parseMinisignKeySetting(text).has_value()) << text.constData();
}
