/*
 * Creates desktop launchers in a throwaway home folder and checks their names, bytes, permissions
 * and refusals. Title cleaning and file naming are tested as plain functions; the rest goes
 * through createShortcut, once by way of the dispatcher. The fixture redirects the environment
 * before each test, because the code under test finds the Desktop from HOME and the XDG settings.
 * Two outside programs judge the result: desktop-file-validate checks the format and gio launches
 * a real script. Both must be installed for those tests to pass.
 */
#include "commands/shortcut.h"
#include "shell/dispatcher.h"
#include "filesizelimit.h"
#include "scopedenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Used only as text for the Exec line. The tests that use it never start it, so nothing need exist
// at this path.
const QString kProgram = u"/opt/quillhaven/bin/quillhaven-folioverse"_s;

/// A home folder of its own with an empty Desktop, as the XDG rules find it.
class Shortcut : public ::testing::Test
{
protected:
    // Declaration order matters: the members below take their values from this path. Destruction
    // runs in reverse, so the environment objects go before the folder is deleted.
    QTemporaryDir m_home;
    QString m_desktop = m_home.path() + u"/Desktop"_s;
    ScopedEnv m_homeEnv{"HOME", m_home.path().toUtf8()};
    // Keeps the lookup away from the real user's user-dirs.dirs, which could name another desktop
    // folder.
    ScopedEnv m_configEnv{"XDG_CONFIG_HOME", (m_home.path() + u"/.config"_s).toUtf8()};
    // A value in this variable makes createShortcut refuse, as a test below shows, so one
    // inherited from the surrounding session must not reach the other tests.
    ScopedEnv m_sandboxEnv{"APP_SANDBOX_CONTAINER_ID", std::nullopt};

    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_desktop)); }

    [[nodiscard]] QStringList desktopEntries() const
    {
        // Hidden and System bring in dot files and dangling links, so a leftover temporary file
        // would show up too. A folder that does not exist also gives an empty list.
        QStringList names = QDir(m_desktop).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    [[nodiscard]] QString created(const QString &title, const QString &id = u"abc-123"_s,
                                  const QString &program = kProgram) const
    {
        // Folds both outcomes into one string, so a test can compare a path or an error message
        // with a single EXPECT_EQ. The "<error> " mark keeps a message from passing for a path.
        const auto result = folio::createShortcut(program, id, title);
        if (!result)
            return u"<error> "_s + result.error();
        return result->toString();
    }
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    // The marker tells a file that cannot be opened from one that is empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

/// desktop-file-validate's complaints (empty when the file is valid).
QString validationProblems(const QString &path)
{
    QProcess validate;
    validate.setProcessChannelMode(QProcess::MergedChannels);
    validate.start(u"desktop-file-validate"_s, {path});
    // Covers a tool that failed to start as well as one that ran past 30 seconds. Either way the
    // test fails instead of passing unchecked.
    if (!validate.waitForFinished(30'000))
        return u"desktop-file-validate did not run"_s;
    const QString output = QString::fromUtf8(validate.readAll());
    // Output is returned even on exit code 0, so a mere warning or hint fails the callers, which
    // expect an empty string.
    return validate.exitCode() == 0 ? output : u"exit %1: "_s.arg(validate.exitCode()) + output;
}

// Gives the first line that starts with the prefix, without its newline, so one key can be
// compared apart from the rest of the file.
QString lineStarting(const QByteArray &content, QStringView prefix)
{
    for (const QString &line : QString::fromUtf8(content).split(u'\n')) {
        if (line.startsWith(prefix))
            return line;
    }
    return u"<none>"_s;
}

} // namespace

TEST(ShortcutTitle, KeepsLettersDigitsAndFourMarks)
{
    // Each of these characters takes three bytes in UTF-8. Of the 255 bytes allowed, ".desktop"
    // uses 8 and leaves 247: 82 characters make 246, and 83 would make 249. With " (2)" 243 bytes
    // are left, exactly 81 characters.
    const QString cjk(100, QChar(0x65E5));
    const struct {
        QString title;
        QString first;
        QString second;
    } cases[] = {
        {u"Trip: 2024/25?"_s, u"Trip_ 2024_25_.desktop"_s, u"Trip_ 2024_25_ (2).desktop"_s},
        {u"Été #3 – notes"_s, u"Été #3 _ notes.desktop"_s, u"Été #3 _ notes (2).desktop"_s},
        // Vowel signs and the nasal mark are Alphabetic though not letters.
        {u"हिंदी डायरी"_s, u"हिंदी डायरी.desktop"_s, u"हिंदी डायरी (2).desktop"_s},
        {u"???"_s, u"___.desktop"_s, u"___ (2).desktop"_s},
        {u"   "_s, u"Notebook.desktop"_s, u"Notebook (2).desktop"_s},
        {u" \u00a0x\u3000"_s, u"_x_.desktop"_s, u"_x_ (2).desktop"_s},
        {u"Ⅻ ½ ٣ a.b\\c"_s, u"Ⅻ ½ ٣ a_b_c.desktop"_s, u"Ⅻ ½ ٣ a_b_c (2).desktop"_s},
        // One emoji (a surrogate pair) is one "_".
        {u"x\U0001F600"_s, u"x_.desktop"_s, u"x_ (2).desktop"_s},
        // 300 bytes: cut at a whole character so that the name fits 255.
        {cjk, cjk.left(82) + u".desktop"_s, cjk.left(81) + u" (2).desktop"_s},
        // A cut that ends on a space drops it.
        {QString(246, u'a') + u" bc"_s, QString(246, u'a') + u".desktop"_s, QString(243, u'a') + u" (2).desktop"_s},
    };
    for (const auto &row : cases) {
        // The cleaned title is shared by all numbers, but the cut depends on the suffix. That is
        // why the name numbered 2 can hold less of the title than the name numbered 1.
        const QString base = folio::shortcutTitle(row.title);
        EXPECT_EQ(folio::shortcutFileName(base, 1), row.first) << row.title.toStdString();
        EXPECT_EQ(folio::shortcutFileName(base, 2), row.second) << row.title.toStdString();
        // The limit counts bytes, not characters, so the size is taken from the UTF-8 form.
        EXPECT_LE(folio::shortcutFileName(base, 2).toUtf8().size(), 255);
    }
}

TEST_F(Shortcut, WritesAValidLauncherPerTitle)
{
    const QString titles[] = {
        u"Trip: 2024/25?"_s, u"Été #3 – notes"_s, u"हिंदी डायरी"_s, u"???"_s, u"   "_s, QString(100, QChar(0x65E5)),
        u"back\\slash\nline\ttab\rreturn"_s,
    };
    for (const QString &title : titles) {
        const QString path = created(title);
        ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        EXPECT_EQ(QFileInfo(path).path(), m_desktop);
        // The validator must accept the file without a word, including those whose titles hold
        // line breaks or only spaces.
        EXPECT_EQ(validationProblems(path), QString()) << path.toStdString();
        struct stat info {};
        // lstat does not follow links, so the mode read is that of the entry itself.
        ASSERT_EQ(::lstat(path.toUtf8().constData(), &info), 0);
        // The mask drops the file type but keeps the setuid, setgid and sticky bits, so the mode
        // must be exactly 0755, executable for all.
        EXPECT_EQ(info.st_mode & 07777, 0755u) << path.toStdString();
    }
    // The whole file is compared, which fixes the order of the keys and the final newline. Name
    // keeps the colon, slash and question mark that the file name replaced with "_".
    EXPECT_EQ(readAll(m_desktop + u"/Trip_ 2024_25_.desktop"_s),
              "[Desktop Entry]\n"
              "Type=Application\n"
              "Name=Trip: 2024/25?\n"
              "Exec=\"/opt/quillhaven/bin/quillhaven-folioverse\" folioverse://open/abc-123\n"
              "Icon=quillhaven-folioverse\n"
              "Terminal=false\n");
    // The title is the name only, escaped; the command line never sees it.
    const QByteArray escaped = readAll(m_desktop + u"/back_slash_line_tab_return.desktop"_s);
    // A raw line break in the title would end the Name line and let the rest be read as further
    // keys. Escaped, it stays on one line.
    EXPECT_EQ(lineStarting(escaped, u"Name="), uR"(Name=back\\slash\nline\ttab\rreturn)"_s);
    EXPECT_EQ(lineStarting(escaped, u"Exec="),
              u"Exec=\"/opt/quillhaven/bin/quillhaven-folioverse\" folioverse://open/abc-123"_s);
}

TEST_F(Shortcut, QuotesTheProgramPathForTheCommandLine)
{
    // Two layers of escaping apply. Inside the quotes a backslash goes before a quote mark,
    // backtick, dollar sign or backslash; then the file format doubles every backslash. So one
    // quote mark ends up behind two backslashes, and one backslash becomes four. A percent sign is
    // doubled because it would otherwise start a field code.
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {u"/opt/Quill Haven/app"_s, u"Exec=\"/opt/Quill Haven/app\" folioverse://open/n1"_s},
        {u"/opt/say \"hi\"/app"_s, uR"(Exec="/opt/say \\"hi\\"/app" folioverse://open/n1)"_s},
        {u"/opt/$HOME/`id`/app"_s, uR"(Exec="/opt/\\$HOME/\\`id\\`/app" folioverse://open/n1)"_s},
        {u"/opt/100%u/app"_s, u"Exec=\"/opt/100%%u/app\" folioverse://open/n1"_s},
        {u"/opt/a\\b/app"_s, uR"(Exec="/opt/a\\\\b/app" folioverse://open/n1)"_s},
    };
    for (const auto &row : cases) {
        const QString path = created(u"Quoted"_s, u"n1"_s, row.program);
        ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
        const QByteArray content = readAll(path);
        EXPECT_EQ(lineStarting(content, u"Exec="), row.exec) << row.program.toStdString();
        EXPECT_EQ(validationProblems(path), QString()) << row.program.toStdString();
        // Frees the name again, so each row starts from an empty Desktop and gets the unnumbered
        // file name.
        ASSERT_TRUE(QFile::remove(path));
    }
}

TEST_F(Shortcut, TakesTheFirstFreeNumberAndNeverReplacesAnything)
{
    QFile existing(m_desktop + u"/Diary.desktop"_s);
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("the user's own");
    existing.close();
    // A folder takes up a name just as a file does, so number 2 is gone although no launcher has
    // it.
    ASSERT_TRUE(QDir(m_desktop).mkdir(u"Diary (2).desktop"_s));

    EXPECT_EQ(created(u"Diary"_s), m_desktop + u"/Diary (3).desktop"_s);
    // The same title again must step past the launcher made one line earlier.
    EXPECT_EQ(created(u"Diary"_s), m_desktop + u"/Diary (4).desktop"_s);
    EXPECT_EQ(readAll(m_desktop + u"/Diary.desktop"_s), "the user's own");
    EXPECT_TRUE(QFileInfo(m_desktop + u"/Diary (2).desktop"_s).isDir());
}

TEST_F(Shortcut, LeavesADanglingLinkAloneAndNeverMakesItsTarget)
{
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + u"/planted.desktop"_s;
    const QString link = m_desktop + u"/T.desktop"_s;
    // The link points to nothing. An existence check follows links and would call the name free,
    // and a plain open for writing would then create the file at the far end.
    ASSERT_EQ(::symlink(target.toUtf8().constData(), link.toUtf8().constData()), 0);

    EXPECT_EQ(created(u"T"_s), m_desktop + u"/T (2).desktop"_s);
    // The link must still be there and point where it did; the launcher went to the next number.
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(Shortcut, RefusesWithTheOneMessageAndWritesNothing)
{
    // A slash, a dot and a letter outside ASCII are each refused, so the id goes into the link
    // without any need for escaping.
    EXPECT_EQ(created(u"Diary"_s, u"a/b"_s), u"<error> Invalid notebook id"_s);
    EXPECT_EQ(created(u"Diary"_s, u"a.b"_s), u"<error> Invalid notebook id"_s);
    EXPECT_EQ(created(u"Diary"_s, u"ab\u00e9"_s), u"<error> Invalid notebook id"_s);
    {
        // The inner block limits the variable to this one call; the missing-folder case below
        // needs its own message.
        const ScopedEnv sandbox("APP_SANDBOX_CONTAINER_ID", QByteArrayLiteral("x"));
        EXPECT_EQ(created(u"Diary"_s), u"<error> Desktop shortcuts are not available in the Mac App Store version."_s);
    }
    // Must be checked while the Desktop still exists, because a missing folder would also list as
    // empty.
    EXPECT_EQ(desktopEntries(), QStringList());

    ASSERT_TRUE(QDir(m_desktop).removeRecursively());
    EXPECT_EQ(created(u"Diary"_s), u"<error> The desktop folder "_s + m_desktop + u" does not exist."_s);
    // The missing folder is reported, not created.
    EXPECT_FALSE(QFileInfo::exists(m_desktop));
}

TEST_F(Shortcut, FindsTheDesktopThroughTheUserDirs)
{
    const QString config = m_home.path() + u"/.config"_s;
    ASSERT_TRUE(QDir().mkpath(config));
    QFile dirs(config + u"/user-dirs.dirs"_s);
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    dirs.close();
    // The path in the message shows that $HOME was expanded and that the configured folder won
    // over the existing Desktop.
    EXPECT_EQ(created(u"Diary"_s),
              u"<error> The desktop folder "_s + m_home.path() + u"/Schreibtisch does not exist."_s);

    ASSERT_TRUE(QDir(m_home.path()).mkdir(u"Schreibtisch"_s));
    // The same call succeeds once the folder exists, so the earlier failure was not remembered.
    EXPECT_EQ(created(u"Diary"_s), m_home.path() + u"/Schreibtisch/Diary.desktop"_s);
    EXPECT_EQ(desktopEntries(), QStringList());
}

TEST_F(Shortcut, AFailedWriteLeavesNoFile)
{
    // The lambda ends the limit before the checks below, so they and the test's own output run
    // without it.
    const QString result = [&] {
        // The first three lines of the launcher take 44 bytes, so the long Exec line runs past 64
        // and the write fails partway, after the file was created.
        const FileSizeLimit fullDisk(64);
        EXPECT_TRUE(fullDisk.isActive());
        return created(u"Diary"_s);
    }();

    EXPECT_EQ(result, u"<error> Could not create the shortcut: File too large (os error 27)"_s);
    EXPECT_EQ(desktopEntries(), QStringList());
}

TEST_F(Shortcut, AnswersThroughTheDispatcher)
{
    const auto dispatch = [](const QJsonObject &arguments) {
        folio::HostRequest request{u"create_shortcut"_s, QJsonValue(arguments), {}, nullptr};
        std::optional<folio::CommandResult> answer;
        EXPECT_TRUE(folio::invoke_handler(request, [&](const folio::CommandResult &r) { answer = r; }));
        return answer.value_or(std::unexpected(u"<no answer>"_s));
    };
    EXPECT_EQ(dispatch({{u"title"_s, u"Diary"_s}}).error(),
              u"invalid args `id` for command `create_shortcut`: command create_shortcut missing required key id"_s);
    // Both arguments are bad, yet the type of the title is reported: argument types are checked
    // before the id is looked at.
    EXPECT_EQ(dispatch({{u"id"_s, u"a.b"_s}, {u"title"_s, 3}}).error(),
              u"invalid args `title` for command `create_shortcut`: invalid type: integer `3`, expected a string"_s);
    EXPECT_EQ(dispatch({{u"id"_s, u"a.b"_s}, {u"title"_s, u"Diary"_s}}).error(), u"Invalid notebook id"_s);
    EXPECT_EQ(desktopEntries(), QStringList());
}

// What the desktop does with the file: gio runs the program with the link as
// its one argument, however odd the program's path. (Not with a "%" in it:
// GLib looks for the program before it undoes the doubled "%", so it finds
// none; the doubling is what the format asks, and other launchers need it.)
TEST_F(Shortcut, LaunchesTheProgramWithExactlyTheLink)
{
    QTemporaryDir work;
    // The folder name holds a space and the four characters that need a backslash inside quotes,
    // so a slip in either layer of escaping leads to a path that does not exist.
    const QString folder = work.path() + uR"(/my "odd" $HOME `x` a\b)"_s;
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString received = work.path() + u"/received"_s;
    const QString script = folder + u"/run me.sh"_s;
    QFile file(script);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The script writes its argument count and then each argument on its own line. One link split
    // in two, or an extra argument, would change the first line.
    file.write("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + received.toUtf8() + "'\n");
    file.close();
    ASSERT_TRUE(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString path = created(u"Diary"_s, u"0f8e-4c2a"_s, script);
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    QProcess gio;
    gio.setProcessChannelMode(QProcess::MergedChannels);
    gio.start(u"gio"_s, {u"launch"_s, path});
    ASSERT_TRUE(gio.waitForFinished(30'000));
    EXPECT_EQ(gio.exitCode(), 0) << gio.readAll().toStdString();

    QElapsedTimer waited;
    waited.start();
    // gio may return before the script has run. The size is 0 both when the file is missing and
    // when the shell has opened it but not yet written, so both cases keep waiting, up to ten
    // seconds.
    while (QFileInfo(received).size() == 0 && waited.elapsed() < 10'000)
        QThread::msleep(20);
    EXPECT_EQ(readAll(received), "1\nfolioverse://open/0f8e-4c2a\n");
}
