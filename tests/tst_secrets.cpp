// Run by keychain_session.sh: Keychain.* inside a private session bus with an
// unlocked keyring, KeychainWithoutBus.* with no session bus at all.
#include "shell/dispatcher.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QJsonObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Waits for the answer with the event loop running, as the app would; a test
// may nest a loop, a command may not.
folio::CommandResult invoke(const QString &command, const QJsonObject &arguments)
{
    const folio::HostRequest request{command, QJsonValue(arguments), {}, nullptr};
    std::optional<folio::CommandResult> answer;
    int answers = 0;
    QEventLoop loop;
    // Sixty seconds bound the wait. The loop is also the timer's context object, so when it is
    // destroyed at return a timer still pending goes with it.
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    const bool handled = folio::invoke_handler(request, [&](const folio::CommandResult &result) {
        answer = result;
        ++answers;
        loop.quit();
    });
    EXPECT_TRUE(handled) << command.toStdString();
    // The answer may come before invoke_handler returns. Its quit() then had no running loop to
    // end, so entering exec() now would sit there until the 60 second timer.
    if (!answer)
        loop.exec();
    // Zero means the timer won; two means the callback ran twice for one request.
    EXPECT_EQ(answers, 1) << command.toStdString();
    return answer.value_or(std::unexpected(QStringLiteral("no answer")));
}

folio::CommandResult get(const QString &name) { return invoke(QStringLiteral("secret_get"), {{QStringLiteral("name"), name}}); }
folio::CommandResult set(const QString &name, const QString &value)
{
    return invoke(QStringLiteral("secret_set"), {{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
}
folio::CommandResult remove(const QString &name)
{
    return invoke(QStringLiteral("secret_delete"), {{QStringLiteral("name"), name}});
}

// The success answer of set and delete, and also what get gives for a name with nothing stored. A
// missing entry is thus a value here, not an error.
const QJsonValue kNull(QJsonValue::Null);

QString fourKibOfJson()
{
    // The opening text has 16 characters, the loop pads it to 4093, and the closing quote and
    // brace make 4095. It is all ASCII, so the UTF-8 form is just as long.
    QString json = QStringLiteral(R"({"access":"ya29.)");
    while (json.size() < 4096 - 3)
        json += u'x';
    return json + QStringLiteral(R"("})");
}

bool anyFileUnderHomeHolds(const QByteArray &needle)
{
    // Hidden takes in dot files and dot folders, where per-user data usually lives. Links to
    // folders are not followed.
    QDirIterator files(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // The search is for the raw bytes, so an encoded or encrypted copy does not match. A file
        // that cannot be opened is passed over.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            return true;
    }
    return false;
}

// One round-trip case. The label becomes part of the entry's name, so the cases do not share an
// entry in the keyring.
struct Secret {
    const char *what;
    QString value;
};

class Keychain : public testing::TestWithParam<Secret> {};

TEST_P(Keychain, StoresReadsAndForgetsTheText)
{
    const QString name = QStringLiteral("round-trip ") + QString::fromUtf8(GetParam().what);
    const QString &value = GetParam().value;
    // Reading first shows that the entry starts out absent; otherwise a leftover from an earlier
    // run could pass for the value stored below.
    EXPECT_EQ(get(name), folio::CommandResult(kNull)) << "never stored";
    ASSERT_EQ(set(name, value), folio::CommandResult(kNull));
    EXPECT_EQ(get(name), folio::CommandResult(QJsonValue(value)));
    // This must come before the remove: the search means something only while the secret is
    // stored.
    EXPECT_FALSE(anyFileUnderHomeHolds(value.toUtf8())) << "kept in the clear";
    EXPECT_EQ(remove(name), folio::CommandResult(kNull));
    EXPECT_EQ(get(name), folio::CommandResult(kNull)) << "deleted";
}

// The values hold what an encoding step, a shell-like quoting step or a line-based store would
// change: characters outside the BMP, both quote marks, a backslash, CR LF and a final newline.
INSTANTIATE_TEST_SUITE_P(
    Values, Keychain,
    testing::Values(Secret{"plain", QStringLiteral("plain-secret-1")},
                    Secret{"non-ASCII", QString::fromUtf8("Tagebuch ünïcødé 日記 🙂 \u2212")},
                    Secret{"quotes", QStringLiteral(R"(she said "hi" and 'bye' \ `x`)")},
                    Secret{"line breaks", QStringLiteral("one\ntwo\r\nthree\n")},
                    Secret{"4 KiB of JSON", fourKibOfJson()}));

// A second set replaces the value without an error, and deleting what is absent counts as success,
// so callers need not read first.
TEST(KeychainEntry, SetTwiceKeepsTheSecondAndDeleteTwiceSucceeds)
{
    const QString name = QStringLiteral("google-drive-token");
    ASSERT_EQ(set(name, QStringLiteral(R"({"refresh":"first"})")), folio::CommandResult(kNull));
    ASSERT_EQ(set(name, QStringLiteral(R"({"refresh":"second"})")), folio::CommandResult(kNull));
    EXPECT_EQ(get(name), folio::CommandResult(QJsonValue(QStringLiteral(R"({"refresh":"second"})"))));
    EXPECT_EQ(remove(name), folio::CommandResult(kNull));
    EXPECT_EQ(remove(name), folio::CommandResult(kNull));
    EXPECT_EQ(remove(QStringLiteral("never stored")), folio::CommandResult(kNull));
}

TEST(KeychainEntry, NamesAreKeptApart)
{
    // Both names are stored before either is read. If case were folded, the second set would
    // overwrite the first and "a" would read back as "2".
    ASSERT_EQ(set(QStringLiteral("a"), QStringLiteral("1")), folio::CommandResult(kNull));
    ASSERT_EQ(set(QStringLiteral("A"), QStringLiteral("2")), folio::CommandResult(kNull));
    EXPECT_EQ(get(QStringLiteral("a")), folio::CommandResult(QJsonValue(QStringLiteral("1"))));
    EXPECT_EQ(get(QStringLiteral("A")), folio::CommandResult(QJsonValue(QStringLiteral("2"))));
    remove(QStringLiteral("a"));
    remove(QStringLiteral("A"));
}

TEST(KeychainEntry, RefusesNamesAndValuesItCannotKeepExactly)
{
    // Both names would shrink to "a" if cut at the NUL. The get below uses the other tail, so it
    // too must be refused and not answered from a shortened name.
    const QString cut = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("b");
    const QString other = QStringLiteral("a") + QChar(u'\0') + QStringLiteral("c");
    const QString lone = QStringLiteral("x") + QChar(0xD800) + QStringLiteral("y");
    const QString badName = QStringLiteral(
        "the name holds a character that the keychain cannot keep exactly (a NUL or half of a surrogate pair).");
    const QString badValue = QStringLiteral(
        "the value holds a character that the keychain cannot keep exactly (a NUL or half of a surrogate pair).");
    const QString saving = QStringLiteral("Could not save to the system keychain: ");
    // The commands run while this array is filled, top to bottom, so all six have been answered
    // before the loop checks the first.
    const struct {
        const char *what;
        folio::CommandResult answer;
        QString sentence;
    } cases[] = {
        {"set, NUL in the name", set(cut, QStringLiteral("1")), saving + badName},
        {"get, NUL in the name", get(other), QStringLiteral("Could not read the system keychain: ") + badName},
        {"delete, NUL in the name", remove(cut), QStringLiteral("Could not remove from the system keychain: ") + badName},
        {"set, lone surrogate in the name", set(lone, QStringLiteral("1")), saving + badName},
        {"set, lone surrogate in the value", set(QStringLiteral("lone"), lone), saving + badValue},
        {"set, NUL in the value", set(QStringLiteral("lone"), cut), saving + badValue},
    };
    for (const auto &c : cases) {
        // Reading error() from a result that holds a value is undefined, so a command that
        // succeeded must end the test here.
        ASSERT_FALSE(c.answer.has_value()) << c.what;
        EXPECT_EQ(c.answer.error(), c.sentence) << c.what;
    }
    // Nothing was stored under a name cut short, nor a value changed.
    EXPECT_EQ(get(QStringLiteral("a")), folio::CommandResult(kNull));
    // Two sets with a good name and a bad value were refused above; neither may leave an entry
    // behind.
    EXPECT_EQ(get(QStringLiteral("lone")), folio::CommandResult(kNull));
}

// The sentence is the fixed start of the error; the text after it comes from the keyring and is
// not compared.
struct Refusal {
    const char *command;
    QString sentence;
};

class KeychainWithoutBus : public testing::TestWithParam<Refusal> {};

TEST_P(KeychainWithoutBus, FailsWithItsSentenceAndWritesNoFile)
{
    // The command's name makes the value unique per case, as in "s3cret-refresh-token-secret_set",
    // so a hit in the file search points to one command.
    const QString value = QStringLiteral("s3cret-refresh-token-%1").arg(QString::fromUtf8(GetParam().command));
    const folio::CommandResult result =
        invoke(QString::fromUtf8(GetParam().command), {{QStringLiteral("name"), QStringLiteral("google-drive-token")}, {QStringLiteral("value"), value}});
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().startsWith(GetParam().sentence)) << result.error().toStdString();
    // Being longer than the prefix is all that is asked of the description, since its wording is
    // not fixed here.
    EXPECT_GT(result.error().size(), GetParam().sentence.size()) << "the keyring's own description follows";
    EXPECT_FALSE(result.error().contains(value));
    EXPECT_FALSE(anyFileUnderHomeHolds(value.toUtf8()));
}

INSTANTIATE_TEST_SUITE_P(
    Commands, KeychainWithoutBus,
    testing::Values(Refusal{"secret_get", QStringLiteral("Could not read the system keychain: ")},
                    Refusal{"secret_set", QStringLiteral("Could not save to the system keychain: ")},
                    Refusal{"secret_delete", QStringLiteral("Could not remove from the system keychain: ")}));

} // namespace

int main(int argc, char **argv)
{
    // The event loop in invoke() needs an application object, so it must exist before the tests
    // run.
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
