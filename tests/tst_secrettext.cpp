#include "commands/secrets.h"

#include <gtest/gtest.h>

namespace {

QString withChars(std::initializer_list<char16_t> units) {
  return QString(reinterpret_cast<const QChar *>(units.begin()),
                 qsizetype(units.size()));
}

} // namespace

TEST(SecretText, OnlyTextTheKeyringKeepsExactlyIsTaken) {
  const struct {
    const char *what;
    QString text;
    bool storable;
  } cases[] = {
      {"a plain name", QStringLiteral("google-drive-token"), true},
      {"empty", QString(), true},
      {"non-ASCII", QString::fromUtf8("Tagebuch 日記 🙂"), true},
      {"a surrogate pair", withChars({u'a', 0xD83D, 0xDE42, u'b'}), true},
      {"line breaks and quotes", QStringLiteral("one\n\"two\"\r\n"), true},
      {"a NUL inside", withChars({u'a', 0, u'b'}), false},
      {"a NUL at the end", withChars({u'a', 0}), false},
      {"a lone high surrogate", withChars({u'a', 0xD800, u'b'}), false},
      {"a lone low surrogate", withChars({u'a', 0xDC00}), false},
      {"a high surrogate at the end", withChars({u'a', 0xD83D}), false},
      {"the pair reversed", withChars({0xDE42, 0xD83D}), false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(folio::isStorableSecretText(c.text), c.storable) << c.what;
}
