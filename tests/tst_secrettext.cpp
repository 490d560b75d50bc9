/*
 * Checks a table of texts against the rule for what the keyring may hold: NULs and unpaired
 * surrogates are refused wherever they stand, while empty text and proper pairs pass.
 */
#include "commands/secrets.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Builds the string from bare UTF-16 units, so malformed sequences reach the check unaltered. The
// length comes from the list, so a zero unit does not end the text.
QString withUnits(std::initializer_list<char16_t> units)
{
    return QString(reinterpret_cast<const QChar *>(units.begin()), qsizetype(units.size()));
}

} // namespace

TEST(SecretText, OnlyTextTheKeyringKeepsExactlyIsTaken)
{
    const struct {
        const char *what;
        QString text;
        bool storable;
    } cases[] = {
        {"a plain name", QStringLiteral("google-drive-token"), true},
        {"empty", QString(), true},
        {"non-ASCII", QString::fromUtf8("Tagebuch 日記 🙂"), true},
        {"a surrogate pair", withUnits({u'a', 0xD83D, 0xDE42, u'b'}), true},
        {"line breaks and quotes", QStringLiteral("one\n\"two\"\r\n"), true},
        {"a NUL inside", withUnits({u'a', 0, u'b'}), false},
        {"a NUL at the end", withUnits({u'a', 0}), false},
        {"a lone high surrogate", withUnits({u'a', 0xD800, u'b'}), false},
        {"a lone low surrogate", withUnits({u'a', 0xDC00}), false},
        {"a high surrogate at the end", withUnits({u'a', 0xD83D}), false},
        {"the pair reversed", withUnits({0xDE42, 0xD83D}), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folio::isStorableSecretText(c.text), c.storable) << c.what;
}
