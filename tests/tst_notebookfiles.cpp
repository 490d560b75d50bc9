/*
 * Runs the commands that list, read, remove and write notebook files against real files in a
 * temporary folder, and compares their results and exact error texts. The fixture's helpers
 * prepare and inspect the disk without using the code under test. Reading and removing take a
 * folder and a name, while writing takes a whole path, percent-encoded as in a request header, and
 * the raw bytes. Most tests call the functions directly; the last one sends the same commands
 * through the dispatcher. The system error numbers and texts expected here are those of Linux.
 */
#include "commands/notebookfiles.h"
#include "shell/dispatcher.h"
#include "filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <map>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using folio::NotebookFileResult;
using namespace Qt::Literals::StringLiterals;

namespace {

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own, which goes away with m_temp.
class NotebookFiles : public ::testing::Test
{
protected:
    QTemporaryDir m_temp;
    // Initialised from m_temp, so it has to stay declared after it.
    QString m_dir = m_temp.path();

    [[nodiscard]] QByteArray at(const QString &name) const { return (m_dir + u'/' + name).toUtf8(); }

    void makeFile(const QByteArray &path, const QByteArray &content) const
    {
        // Raw bytes, so that names which are not UTF-8 can be made too.
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        EXPECT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
        ::close(fd);
    }

    // Gives "<missing>" for a file that cannot be opened, to tell it from an empty one. Opening
    // follows links, so the name of a link gives the content of its target.
    [[nodiscard]] QByteArray content(const QString &name) const
    {
        QFile file(m_dir + u'/' + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
    }

    [[nodiscard]] QStringList entries() const
    {
        // Hidden brings in dot names, such as temporary files left by a write, and System brings
        // in broken links. Tests that compare the whole list therefore notice leftovers. Sorting
        // goes by character code: capitals, then small letters, then "É".
        QStringList names = QDir(m_dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    static void setModified(const QByteArray &path, time_t seconds, long nanoseconds)
    {
        // Sets the access and the modification time alike. With AT_SYMLINK_NOFOLLOW a link gets
        // the time itself and its target keeps its own.
        const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    /// The x-path header as the page sends it: URI-component encoded.
    static QByteArray header(const QString &path) { return QUrl::toPercentEncoding(path); }
};

// Turns a success into text as well, so that a command which should have failed shows up as an
// ordinary mismatch instead of a read of an error that is not there.
QString errorOf(const NotebookFileResult &result) { return result ? u"<no error>"_s : result.error(); }

} // namespace

TEST(NotebookFileNames, FollowTheNameRule)
{
    // The length limit is 220 bytes of UTF-8, not characters: 214 letters "a" plus the 6 bytes of
    // ".diary" make 220 and pass, 215 make 221 and fail. "é" takes two bytes, so 107 of them make
    // 220 and 108 make 222. Two dots in a row are refused even without a slash, and the extension
    // may be in either case.
    const struct {
        QString name;
        bool valid;
    } cases[] = {
        {u"Trip.diary"_s, true},
        {u"Trip.DIARY"_s, true},
        {u".diary"_s, true},
        {u"Été à Paris (1).diary"_s, true},
        {QString(214, u'a') + u".diary"_s, true},
        {QString(215, u'a') + u".diary"_s, false},
        {QString(107, u'é') + u".diary"_s, true},
        {QString(108, u'é') + u".diary"_s, false},
        {QString(), false},
        {u"Trip.txt"_s, false},
        {u"Trip.diary.txt"_s, false},
        {u"../x.diary"_s, false},
        {u"sub/x.diary"_s, false},
        {u"sub\\x.diary"_s, false},
        {u"x..diary"_s, false},
        {u"x"_s + QChar(u'\0') + u".diary"_s, false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folio::isValidDiaryName(c.name), c.valid) << qPrintable(c.name);
}

TEST_F(NotebookFiles, ListsOnlyRegularNotebookFilesWithWholeSeconds)
{
    makeFile(at(u"A.diary"_s), "a");
    makeFile(at(u"b.DIARY"_s), "b");
    makeFile(at(u".diary"_s), "dot");
    makeFile(at(u"c.txt"_s), "c");
    makeFile(at(u"x..diary"_s), "x");
    // The byte 0xFF never occurs in UTF-8, so this name has no exact text form; the listing must
    // leave it out.
    makeFile(m_dir.toUtf8() + "/h\xff.diary", "not UTF-8");
    ASSERT_TRUE(QDir(m_dir).mkdir(u"d.diary"_s));
    // Links are left out whatever they lead to: a notebook, a folder or nothing.
    ASSERT_EQ(::symlink(at(u"A.diary"_s).constData(), at(u"e.diary"_s).constData()), 0);
    ASSERT_EQ(::symlink(at(u"d.diary"_s).constData(), at(u"f.diary"_s).constData()), 0);
    ASSERT_EQ(::symlink("/nowhere/at/all", at(u"g.diary"_s).constData()), 0);
    // Fractions are cut off, not rounded: 999,999,999 nanoseconds past the second still give
    // 1,700,000,000. A time before 1970, here five seconds earlier, is reported as 0.
    setModified(at(u"A.diary"_s), 1'700'000'000, 999'999'999);
    setModified(at(u"b.DIARY"_s), -5, 0);
    setModified(at(u".diary"_s), 0, 500);

    const auto listed = folio::listDiaries(m_dir);
    ASSERT_TRUE(listed) << qPrintable(listed.error());
    // Collected in a map because the order of the listing is not part of the test. Each entry is a
    // pair of name and seconds; a time that is not a whole number becomes -1 and fails the
    // comparison.
    std::map<QString, qint64> seen;
    for (const auto &entry : listed->toArray()) {
        const QJsonArray pair = entry.toArray();
        ASSERT_EQ(pair.size(), 2);
        seen[pair[0].toString()] = pair[1].toInteger(-1);
    }
    const std::map<QString, qint64> expected{
        {u"A.diary"_s, 1'700'000'000}, {u"b.DIARY"_s, 0}, {u".diary"_s, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(NotebookFiles, RefuseAMissingOrUnusableFolder)
{
    makeFile(at(u"plain.diary"_s), "not a folder");
    // The third path has a NUL after the real folder. Cut off there, as a C string would be, it
    // would name a folder that exists, so it must be refused whole.
    const QString folders[] = {
        m_dir + u"/gone"_s,
        m_dir + u"/plain.diary"_s,
        m_dir + QChar(u'\0') + u"/gone"_s,
        QString(),
    };
    const QString expected = u"The notebooks folder is missing or cannot be reached."_s;
    for (const auto &dir : folders) {
        SCOPED_TRACE(qPrintable(dir));
        EXPECT_EQ(errorOf(folio::listDiaries(dir)), expected);
        EXPECT_EQ(errorOf(folio::readDiary(dir, u"plain.diary"_s)), expected);
        EXPECT_EQ(errorOf(folio::removeDiary(dir, u"plain.diary"_s)), expected);
    }
}

TEST_F(NotebookFiles, TestTheNameBeforeTheFolder)
{
    const QString names[] = {
        u"../x.diary"_s,
        u"sub\\x.diary"_s,
        u"x..diary"_s,
        QString(),
        u"x.txt"_s,
        u"x"_s + QChar(u'\0') + u".diary"_s,
    };
    for (const auto &name : names) {
        SCOPED_TRACE(qPrintable(name));
        // The folder is missing as well, so getting the name's error instead of the folder's
        // proves which test comes first.
        EXPECT_EQ(errorOf(folio::readDiary(m_dir + u"/gone"_s, name)), u"Invalid file name"_s);
        EXPECT_EQ(errorOf(folio::removeDiary(m_dir + u"/gone"_s, name)), u"Invalid file name"_s);
    }
}

TEST_F(NotebookFiles, ReadsUpToTwoHundredMebibytes)
{
    // 200 * 1024 * 1024 bytes; a file of exactly this size is still read, one byte more is
    // refused.
    constexpr qint64 limit = 209'715'200;
    for (const auto &[name, size] : {std::pair{u"limit.diary"_s, limit}, std::pair{u"over.diary"_s, limit + 1}}) {
        makeFile(at(name), "");
        // Grows the empty file to its full size without writing the data; the added bytes read as
        // zeros.
        ASSERT_EQ(::truncate(at(name).constData(), size), 0);
    }
    const auto read = folio::readDiary(m_dir, u"limit.diary"_s);
    ASSERT_TRUE(read) << qPrintable(read.error());
    // A zero byte is valid UTF-8 and becomes one character, so the text has as many characters as
    // the file has bytes.
    EXPECT_EQ(read->toString().size(), limit);
    EXPECT_EQ(errorOf(folio::readDiary(m_dir, u"over.diary"_s)), u"over.diary is too large to restore."_s);
}

TEST_F(NotebookFiles, ReadsTheTextOrSaysWhyNot)
{
    makeFile(at(u"ok.diary"_s), "\xEF\xBB\xBF{\"title\":\"Caf\xC3\xA9 \xF0\x9F\x93\x95\"}");
    // Four ways to break UTF-8: a lone Latin-1 byte, an encoded surrogate, a slash spelled in two
    // bytes instead of one, and a three-byte character cut after its second byte.
    makeFile(at(u"latin1.diary"_s), "Caf\xE9");
    makeFile(at(u"surrogate.diary"_s), "\xED\xA0\x80");
    makeFile(at(u"overlong.diary"_s), "\xC0\xAF");
    makeFile(at(u"cut.diary"_s), "\xE2\x82");
    ASSERT_TRUE(QDir(m_dir).mkdir(u"folder.diary"_s));
    // The target is a readable notebook, so following the link would succeed; the error expected
    // below can only come from refusing the link.
    ASSERT_EQ(::symlink(at(u"ok.diary"_s).constData(), at(u"link.diary"_s).constData()), 0);

    const auto ok = folio::readDiary(m_dir, u"ok.diary"_s);
    ASSERT_TRUE(ok) << qPrintable(ok.error());
    // The byte order mark at the start of the file is kept as the first character, not stripped.
    EXPECT_EQ(ok->toString(), QString(QChar(0xFEFF)) + u"{\"title\":\"Café 📕\"}"_s);

    const struct {
        QString name;
        QString error;
    } failures[] = {
        {u"latin1.diary"_s, u"Could not read latin1.diary: stream did not contain valid UTF-8"_s},
        {u"surrogate.diary"_s, u"Could not read surrogate.diary: stream did not contain valid UTF-8"_s},
        {u"overlong.diary"_s, u"Could not read overlong.diary: stream did not contain valid UTF-8"_s},
        {u"cut.diary"_s, u"Could not read cut.diary: stream did not contain valid UTF-8"_s},
        {u"missing.diary"_s, u"Could not read missing.diary: No such file or directory (os error 2)"_s},
        {u"folder.diary"_s, u"Could not read folder.diary: Is a directory (os error 21)"_s},
        // A link swapped in after the listing is not followed.
        {u"link.diary"_s, u"Could not read link.diary: Too many levels of symbolic links (os error 40)"_s},
    };
    for (const auto &f : failures)
        EXPECT_EQ(errorOf(folio::readDiary(m_dir, f.name)), f.error);
}

TEST_F(NotebookFiles, RemovesOnlyTheNamedFile)
{
    makeFile(at(u"Trip.diary"_s), "trip");
    makeFile(at(u"kept.diary"_s), "kept");
    ASSERT_EQ(::symlink(at(u"kept.diary"_s).constData(), at(u"link.diary"_s).constData()), 0);
    ASSERT_TRUE(QDir(m_dir).mkdir(u"empty.diary"_s));

    // Trip.diary comes twice because removing a file that is already gone counts as success, as
    // does a name that never existed. For link.diary only the link goes; its target must still be
    // there at the end.
    for (const QString &name : {u"Trip.diary"_s, u"Trip.diary"_s, u"never.diary"_s, u"link.diary"_s}) {
        const auto removed = folio::removeDiary(m_dir, name);
        ASSERT_TRUE(removed) << qPrintable(removed.error());
        EXPECT_TRUE(removed->isNull());
    }
    // An empty folder of a notebook's name is never taken along.
    EXPECT_EQ(errorOf(folio::removeDiary(m_dir, u"empty.diary"_s)),
              u"Could not remove empty.diary: Is a directory (os error 21)"_s);
    EXPECT_EQ(entries(), (QStringList{u"empty.diary"_s, u"kept.diary"_s}));
    EXPECT_EQ(content(u"kept.diary"_s), "kept");
}

TEST_F(NotebookFiles, RefusesWritesItShouldNotDo)
{
    const QByteArray body = "bytes";
    const QString relative = u"notes/Trip.diary"_s;
    const QString withNul = m_dir + u"/a"_s + QChar(u'\0') + u".diary"_s;
    // An absent header or body is nullopt, which differs from an empty one: an empty header is an
    // empty path and fails on its extension. Headers with raw non-ASCII bytes or a line break
    // count as missing. notes.txt has no body either yet reports the extension, so the path's
    // extension is judged before the body.
    const struct {
        std::optional<QByteArray> header;
        std::optional<QByteArray> body;
        QString error;
    } cases[] = {
        {std::nullopt, body, u"Missing file path"_s},
        {(m_dir + u"/Été.diary"_s).toUtf8(), body, u"Missing file path"_s},
        {"/tmp/line\nbreak.diary", body, u"Missing file path"_s},
        {QByteArray(), body, u"Only .diary and .pdf files can be written."_s},
        {header(m_dir + u"/notes.txt"_s), std::nullopt, u"Only .diary and .pdf files can be written."_s},
        {header(m_dir + u"/Trip.diary/"_s), body, u"Only .diary and .pdf files can be written."_s},
        {header(m_dir + u"/Trip.diary"_s), std::nullopt, u"Expected raw file bytes"_s},
        {header(relative), body, u"Could not write notes/Trip.diary: Invalid argument (os error 22)"_s},
        {header(withNul), body, u"Could not write "_s + withNul + u": Invalid argument (os error 22)"_s},
        {header(m_dir + u"/gone/Trip.diary"_s), body,
         u"Could not write "_s + m_dir + u"/gone/Trip.diary: No such file or directory (os error 2)"_s},
    };
    ASSERT_TRUE(QDir(m_dir).mkdir(u"folder.diary"_s));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.header ? c.header->constData() : "<no header>");
        EXPECT_EQ(errorOf(folio::writeFileAt(c.header, c.body)), c.error);
    }
    EXPECT_EQ(errorOf(folio::writeFileAt(header(m_dir + u"/folder.diary"_s), body)),
              u"Could not write "_s + m_dir + u"/folder.diary: Is a directory (os error 21)"_s);
    // No refused write may leave anything behind, not even a temporary file; only the folder made
    // above remains.
    EXPECT_EQ(entries(), QStringList{u"folder.diary"_s});
}

TEST_F(NotebookFiles, WritesTheWholeFileByReplacingIt)
{
    // Longer than the new content, so that overwriting it in place without cutting the rest would
    // leave a visible tail.
    makeFile(at(u"Trip.diary"_s), "an older and longer backup");
    // Differs from the 0644 that makeFile asks for, so the check below can tell a mode that was
    // kept from a default one.
    ASSERT_EQ(::chmod(at(u"Trip.diary"_s).constData(), 0640), 0);
    makeFile(at(u"elsewhere.diary"_s), "not mine");
    ASSERT_EQ(::symlink(at(u"elsewhere.diary"_s).constData(), at(u"Link.diary"_s).constData()), 0);

    // The length is given because the first byte is zero and would end a C string: 2 raw bytes
    // plus 14 characters make 16.
    const QByteArray bytes("\x00\xff{\"notebook\":1}", 16);
    for (const QString &name : {u"Trip.diary"_s, u"Été (1).diary"_s, u"report.PDF"_s, u"Link.diary"_s}) {
        const auto written = folio::writeFileAt(header(m_dir + u'/' + name), bytes);
        ASSERT_TRUE(written) << qPrintable(written.error());
        EXPECT_TRUE(written->isNull());
        EXPECT_EQ(content(name), bytes) << qPrintable(name);
    }
    struct stat info {};
    ASSERT_EQ(::stat(at(u"Trip.diary"_s).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    // The link was replaced by the file, not written through.
    ASSERT_EQ(::lstat(at(u"Link.diary"_s).constData(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(content(u"elsewhere.diary"_s), "not mine");
    EXPECT_EQ(entries(), (QStringList{u"Link.diary"_s, u"Trip.diary"_s, u"elsewhere.diary"_s, u"report.PDF"_s,
                                      u"Été (1).diary"_s}));
}

TEST_F(NotebookFiles, AFailedWriteKeepsTheOldFileWhole)
{
    makeFile(at(u"Trip.diary"_s), "the backup the user had");
    // The lambda keeps the limit object alive for the write alone, so it is gone before the
    // results are checked. The write needs 64 KiB and the limit is 4 KiB, so it cannot complete.
    const auto written = [&] {
        const FileSizeLimit fullDisk(4096);
        EXPECT_TRUE(fullDisk.isActive());
        return folio::writeFileAt(header(m_dir + u"/Trip.diary"_s), QByteArray(64 * 1024, 'x'));
    }();

    EXPECT_EQ(errorOf(written), u"Could not write "_s + m_dir + u"/Trip.diary: File too large (os error 27)"_s);
    // The old text survives only if the new bytes went somewhere else first; the listing below
    // then shows that the unfinished file was removed too.
    EXPECT_EQ(content(u"Trip.diary"_s), "the backup the user had");
    EXPECT_EQ(entries(), QStringList{u"Trip.diary"_s});
}

TEST_F(NotebookFiles, RefusesToReplaceAFileTheUserMayNotWrite)
{
    // Root may write every file, so the writes run in a child process as an
    // ordinary account when the tests run as root.
    constexpr uid_t kNobody = 65534;
    const bool root = ::geteuid() == 0;
    makeFile(at(u"Locked.diary"_s), "kept as it was");
    makeFile(at(u"Open.diary"_s), "old text");
    // The folder itself stays writable, so the file system would allow another file to be moved
    // over this one. The refusal must therefore come from looking at the file's own permissions.
    ASSERT_EQ(::chmod(at(u"Locked.diary"_s).constData(), 0444), 0);
    if (root) {
        // The folder changes owner as well: QTemporaryDir makes it for its owner alone, and the
        // child has to create files in it.
        for (const QByteArray &path : {m_dir.toUtf8(), at(u"Locked.diary"_s), at(u"Open.diary"_s)})
            ASSERT_EQ(::chown(path.constData(), kNobody, kNobody), 0);
    }

    // Carries the child's results back as text, since a failed check in the child's copy of the
    // test would not count in this process.
    int channel[2];
    ASSERT_EQ(::pipe(channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(channel[0]);
        // The user id goes last, because without root's rights the groups could no longer be
        // changed. Exit code 2 means that this step failed, 3 that the report was not sent whole.
        if (root && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        QByteArray report;
        // One line for each file, either the error or "<no error>". The child then leaves through
        // _exit, which runs no destructors, so its copy of m_temp does not delete the folder under
        // the parent.
        for (const QString &name : {u"Locked.diary"_s, u"Open.diary"_s})
            report += errorOf(folio::writeFileAt(header(m_dir + u'/' + name), QByteArray("new text"))).toUtf8() + '\n';
        const bool sent = ::write(channel[1], report.constData(), size_t(report.size())) == report.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(channel[1]);
    QByteArray report;
    char chunk[4096];
    // Reading ends only when every write end is closed, which is why the parent closes its own
    // first. Waiting for the child comes after this, so the child cannot hang on a full pipe.
    for (ssize_t got; (got = ::read(channel[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, got);
    ::close(channel[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

    EXPECT_EQ(report.toStdString(),
              (u"Could not write "_s + m_dir + u"/Locked.diary: Permission denied (os error 13)\n<no error>\n"_s)
                  .toStdString());
    EXPECT_EQ(content(u"Locked.diary"_s), "kept as it was");
    EXPECT_EQ(content(u"Open.diary"_s), "new text");
    EXPECT_EQ(entries(), (QStringList{u"Locked.diary"_s, u"Open.diary"_s}));
}

TEST_F(NotebookFiles, SweepTemporaryFilesLeftByKilledWrites)
{
    enum class Kind { File, Folder, Link };
    const time_t now = ::time(nullptr);
    // The ages lie on both sides of the limit: a file untouched for 11 minutes is swept, one of 9
    // minutes may belong to a write still running and stays.
    const time_t stale = now - 11 * 60;
    const time_t recent = now - 9 * 60;
    // A name is swept only if it is ".quillhaven-", 1 to 16 lowercase hex digits and ".partial",
    // with nothing before or after. 16 digits and a single one go; 17, none or capitals stay. A
    // folder or a link with a fitting name stays as well.
    const struct {
        QString name;
        Kind kind;
        time_t modified;
        bool swept;
    } cases[] = {
        {u".quillhaven-1f2e3d4c5b6a7980.partial"_s, Kind::File, stale, true},
        {u".quillhaven-0.partial"_s, Kind::File, stale, true},
        {u".quillhaven-ab12.partial"_s, Kind::File, recent, false},
        {u".quillhaven-AB12.partial"_s, Kind::File, stale, false},
        {u".quillhaven-.partial"_s, Kind::File, stale, false},
        {u".quillhaven-12345678901234567.partial"_s, Kind::File, stale, false},
        {u".quillhaven-ab12.partial.diary"_s, Kind::File, stale, false},
        {u"x.quillhaven-ab12.partial"_s, Kind::File, stale, false},
        {u".quillhaven-cd34.partial"_s, Kind::Folder, stale, false},
        {u".quillhaven-ef56.partial"_s, Kind::Link, stale, false},
        {u"Trip.diary"_s, Kind::File, stale, false},
    };
    // Both commands sweep the folder they work in, so the same table is run through each of them.
    const auto run = [&](const QString &command, const QString &folder) {
        if (command == u"list_diaries"_s)
            return folio::listDiaries(folder);
        return folio::writeFileAt(header(folder + u"/New.diary"_s), QByteArray("new"));
    };
    for (const QString &command : {u"list_diaries"_s, u"write_file_at"_s}) {
        SCOPED_TRACE(qPrintable(command));
        // Each command gets a fresh folder, as the first sweep would leave nothing for the second
        // to prove.
        const QString folder = m_dir + u'/' + command;
        ASSERT_TRUE(QDir().mkdir(folder));
        QStringList kept;
        for (const auto &c : cases) {
            const QByteArray path = (folder + u'/' + c.name).toUtf8();
            if (c.kind == Kind::File)
                makeFile(path, "half a notebook");
            else if (c.kind == Kind::Folder)
                ASSERT_EQ(::mkdir(path.constData(), 0700), 0);
            else
                ASSERT_EQ(::symlink("Trip.diary", path.constData()), 0);
            // Comes after the content is written, since writing sets the time to now. The link's
            // target, the last case, does not exist yet at its turn; that works because
            // setModified acts on the link itself.
            setModified(path, c.modified, 0);
            if (!c.swept)
                kept << c.name;
        }
        const auto result = run(command, folder);
        ASSERT_TRUE(result) << qPrintable(result.error());
        if (command == u"write_file_at"_s)
            kept << u"New.diary"_s;
        kept.sort();
        QStringList left = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        left.sort();
        EXPECT_EQ(left.join(u", "_s).toStdString(), kept.join(u", "_s).toStdString());
    }
}

TEST_F(NotebookFiles, AnswerThroughTheDispatcher)
{
    const auto dispatch = [](const QString &command, std::variant<QJsonValue, QByteArray> body,
                             QHash<QString, QByteArray> headers = {}) {
        folio::HostRequest request{command, std::move(body), std::move(headers), nullptr};
        // Filled through a reference to this local, so the handler has to answer before it
        // returns; without an answer the result is the error "<no answer>".
        std::optional<folio::CommandResult> answer;
        EXPECT_TRUE(folio::invoke_handler(request, [&](const folio::CommandResult &result) { answer = result; }));
        return answer.value_or(std::unexpected(u"<no answer>"_s));
    };
    // Serves several commands: list_diaries must ignore the extra name, and remove_diary must
    // succeed although gone.diary does not exist.
    const QJsonObject folder{{u"dir"_s, m_dir}, {u"name"_s, u"gone.diary"_s}};

    EXPECT_EQ(errorOf(dispatch(u"list_diaries"_s, QJsonObject{})),
              u"invalid args `dir` for command `list_diaries`: command list_diaries missing required key dir"_s);
    EXPECT_EQ(errorOf(dispatch(u"read_diary"_s, QByteArray("bytes"))),
              u"invalid args `dir` for command `read_diary`: command read_diary expected a value for key dir but the "
              u"IPC call used a bytes payload"_s);
    const auto removed = dispatch(u"remove_diary"_s, folder);
    ASSERT_TRUE(removed) << qPrintable(removed.error());
    EXPECT_TRUE(removed->isNull());
    // The path is good here, but a JSON body is not raw bytes, so nothing is written.
    EXPECT_EQ(errorOf(dispatch(u"write_file_at"_s, folder, {{u"x-path"_s, header(m_dir + u"/Trip.diary"_s)}})),
              u"Expected raw file bytes"_s);

    // The body looks like JSON but is passed as bytes, which is what decides; read_diary below
    // must give back the same two characters.
    const auto written = dispatch(u"write_file_at"_s, QByteArray("{}"), {{u"x-path"_s, header(m_dir + u"/Été.diary"_s)}});
    ASSERT_TRUE(written) << qPrintable(written.error());
    EXPECT_TRUE(written->isNull());
    const auto listed = dispatch(u"list_diaries"_s, folder);
    ASSERT_TRUE(listed) << qPrintable(listed.error());
    // The first index picks the entry, the second its name. It is the only file in the folder, so
    // the order does not matter.
    EXPECT_EQ(listed->toArray().at(0).toArray().at(0).toString(), u"Été.diary"_s);
    const auto read = dispatch(u"read_diary"_s, QJsonObject{{u"dir"_s, m_dir}, {u"name"_s, u"Été.diary"_s}});
    ASSERT_TRUE(read) << qPrintable(read.error());
    EXPECT_EQ(read->toString(), u"{}"_s);
}
