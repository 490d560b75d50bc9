/*
 * Drives the command dispatcher directly, without a window or web page, and checks what the
 * calling page would receive. Each test builds a request from a command name and either JSON
 * arguments or raw bytes, then looks at two separate things: whether the name was recognised and
 * what the callback delivered. The error texts are compared in full, so rewording one in the
 * dispatcher fails here.
 */
#include "shell/dispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

namespace {

// Keeps "no such command" apart from "known command, no answer yet": the first leaves handled
// false, the second leaves only result empty.
struct Answer {
    bool handled = false;
    std::optional<folio::CommandResult> result;
};

// The callback writes to a local variable by reference, so this helper suits only commands that
// answer before invoke_handler returns. The request carries a null pointer as its last member,
// which is why print_webview finds no view.
Answer dispatch(const QString &command, std::variant<QJsonValue, QByteArray> body,
                QHash<QString, QByteArray> headers = {})
{
    folio::HostRequest request{command, std::move(body), std::move(headers), nullptr};
    Answer answer;
    answer.handled = folio::invoke_handler(request, [&](const folio::CommandResult &result) { answer.result = result; });
    return answer;
}

QJsonValue json(const char *text)
{
    // Wrapping the text in an array lets a bare value such as 42 or null be parsed like an object;
    // the first element is then the value itself.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}

struct ErrorCase {
    const char *command;
    const char *arguments; // JSON, or nullptr for a raw body
    const char *error;
};

class DispatcherErrors : public testing::TestWithParam<ErrorCase> {};

// A refused call still counts as handled: the name is known and the callback gets an error.
TEST_P(DispatcherErrors, RejectsWithTheDispatchLayersText)
{
    const ErrorCase &c = GetParam();
    // Both branches spell out the variant type, since the conditional operator needs one common
    // type.
    const auto body = c.arguments ? std::variant<QJsonValue, QByteArray>(json(c.arguments))
                                  : std::variant<QJsonValue, QByteArray>(QByteArray("bytes"));
    const Answer answer = dispatch(QString::fromUtf8(c.command), body);
    ASSERT_TRUE(answer.handled);
    ASSERT_TRUE(answer.result.has_value());
    ASSERT_FALSE(answer.result->has_value());
    EXPECT_EQ(answer.result->error(), QString::fromUtf8(c.error));
}

// Covers, in turn, a missing key, a value of the wrong type and a body of the wrong kind. Keys are
// case-sensitive: "Bookmark" leaves `bookmark` missing. The number texts differ by value, 42 being
// reported as an integer and 1.5 as floating point.
INSTANTIATE_TEST_SUITE_P(
    Table, DispatcherErrors,
    testing::Values(
        ErrorCase{"folder_bookmark_create", "{}",
                  "invalid args `path` for command `folder_bookmark_create`: command folder_bookmark_create "
                  "missing required key path"},
        ErrorCase{"folder_bookmark_open", R"({"Bookmark": "x"})",
                  "invalid args `bookmark` for command `folder_bookmark_open`: command folder_bookmark_open "
                  "missing required key bookmark"},
        ErrorCase{"folder_bookmark_create", R"({"path": 42})",
                  "invalid args `path` for command `folder_bookmark_create`: invalid type: integer `42`, expected "
                  "a string"},
        ErrorCase{"folder_bookmark_create", R"({"path": 1.5})",
                  "invalid args `path` for command `folder_bookmark_create`: invalid type: floating point `1.5`, "
                  "expected a string"},
        ErrorCase{"folder_bookmark_open", R"({"bookmark": null})",
                  "invalid args `bookmark` for command `folder_bookmark_open`: invalid type: null, expected a string"},
        ErrorCase{"folder_bookmark_open", R"({"bookmark": [true]})",
                  "invalid args `bookmark` for command `folder_bookmark_open`: invalid type: sequence, expected a "
                  "string"},
        ErrorCase{"folder_bookmark_create", nullptr,
                  "invalid args `path` for command `folder_bookmark_create`: command folder_bookmark_create expected "
                  "a value for key path but the IPC call used a bytes payload"},
        ErrorCase{"test_raw_body", R"({"x-path": "a.diary"})", "Expected raw file bytes"},
        // Commands that answer later refuse their arguments at once.
        ErrorCase{"secret_get", "{}",
                  "invalid args `name` for command `secret_get`: command secret_get missing required key name"},
        ErrorCase{"secret_set", R"({"name": "google-drive-token"})",
                  "invalid args `value` for command `secret_set`: command secret_set missing required key value"},
        ErrorCase{"secret_delete", nullptr,
                  "invalid args `name` for command `secret_delete`: command secret_delete expected a value for key "
                  "name but the IPC call used a bytes payload"},
        // No calling window's view to print.
        ErrorCase{"print_webview", "{}", "The window's web view is not available"}));

// Names must match exactly, including case and trailing spaces. For an unknown one the callback
// must not run at all, so the caller has to produce the "not found" text itself.
TEST(Dispatcher, UnknownNamesAreNotHandled)
{
    for (const char *name : {"Folder_bookmark_create", "FOLDER_BOOKMARK_OPEN", "list_diaries ", "nope", ""}) {
        const Answer answer = dispatch(QString::fromUtf8(name), json("{}"));
        EXPECT_FALSE(answer.handled) << name;
        EXPECT_FALSE(answer.result.has_value()) << name;
    }
    EXPECT_EQ(folio::unknownCommandText(QStringLiteral("Nope")), QStringLiteral("Command Nope not found"));
}

TEST(Dispatcher, AnswersResultsAsJson)
{
    const Answer created = dispatch(QStringLiteral("folder_bookmark_create"), json(R"({"path": "/home/a"})"));
    ASSERT_TRUE(created.result && created.result->has_value());
    // The first star unwraps the optional, the second the command's result. An empty string is
    // expected, which is not the same as null.
    EXPECT_EQ(**created.result, QJsonValue(QString()));

    // Nothing answers null, not an empty object.
    const Answer opened = dispatch(QStringLiteral("folder_bookmark_open"), json(R"({"bookmark": "", "extra": 1})"));
    ASSERT_TRUE(opened.result && opened.result->has_value());
    EXPECT_TRUE((*opened.result)->isNull());
}

// The test command echoes what it received. The header value is percent-encoded, so
// "%2Ftmp%2Fa.diary" has to come back as "/tmp/a.diary", while the size and SHA-256 of "abc" show
// that the body arrived unchanged.
TEST(Dispatcher, RawBodiesReachTheCommandWithTheirHeaders)
{
    const Answer answer =
        dispatch(QStringLiteral("test_raw_body"), QByteArray("abc"), {{QStringLiteral("x-path"), "%2Ftmp%2Fa.diary"}});
    ASSERT_TRUE(answer.result && answer.result->has_value());
    const QJsonObject echo = (*answer.result)->toObject();
    EXPECT_EQ(echo.value(u"size").toInteger(), 3);
    EXPECT_EQ(echo.value(u"sha256").toString(),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(echo.value(u"path").toString(), QStringLiteral("/tmp/a.diary"));
}

TEST(Dispatcher, BookmarkOpenRefusesInsideASandboxContainer)
{
    ::setenv("APP_SANDBOX_CONTAINER_ID", "x", 1);
    // Inside a container only a real bookmark is refused; an empty one still succeeds. Both calls
    // run before the variable is removed, and the assertions come after that, because a failing
    // ASSERT leaves the test at once and would keep the variable set for later tests.
    const Answer withBookmark = dispatch(QStringLiteral("folder_bookmark_open"), json(R"({"bookmark": "b"})"));
    const Answer empty = dispatch(QStringLiteral("folder_bookmark_open"), json(R"({"bookmark": ""})"));
    ::unsetenv("APP_SANDBOX_CONTAINER_ID");
    ASSERT_TRUE(withBookmark.result && !withBookmark.result->has_value());
    EXPECT_EQ(withBookmark.result->error(), QStringLiteral("Not available on this platform."));
    ASSERT_TRUE(empty.result && empty.result->has_value());
}

} // namespace
