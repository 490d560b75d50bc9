/*
 * Drives folio::writeUpdateBackup and folio::sanitize_backup_part against a real temporary
 * directory. A write takes a stamp, which names a run folder, and a name, which names a file
 * inside it; it answers the path written or an error text, and prunes older runs on the way. Each
 * test starts with a fresh data folder, so the runs it counts are those it made itself, by mkpath
 * or by a write. The tests therefore compare both the answer and what the disk holds afterwards.
 */
#include "commands/updatebackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class UpdateBackups : public ::testing::Test
{
protected:
    // The order of these members matters: the path of m_temp goes into m_data, and m_data into
    // m_backups. Only the temporary folder itself exists at the start.
    QTemporaryDir m_temp;
    QString m_data = m_temp.path() + u"/data"_s;
    QString m_backups = m_data + u"/update-backups"_s;

    /// Headers as the page sends them: URI-component encoded.
    folio::CommandResult write(const QString &stamp, const QString &name, const QByteArray &body) const
    {
        // After encoding only ASCII is left, so a Cyrillic title arrives as %XX bytes and has to
        // be decoded before it is sanitised. Tests that need an absent or malformed header call
        // the function directly instead.
        return folio::writeUpdateBackup(m_data, QUrl::toPercentEncoding(stamp), QUrl::toPercentEncoding(name), body);
    }

    [[nodiscard]] QStringList runs() const
    {
        // NoSymLinks keeps linked folders out of the list, and sorting by name lets a test compare
        // the whole list in order.
        QStringList names = QDir(m_backups).entryList(QDir::Dirs | QDir::NoSymLinks | QDir::NoDotAndDotDot, QDir::Name);
        return names;
    }

    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // The marker tells a file that cannot be opened from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
    }
};

QString errorOf(const folio::CommandResult &result) { return result ? u"<no error>"_s : result.error(); }

} // namespace

TEST(UpdateBackupNames, AreSanitised)
{
    // In "../../x" the slashes turn into underscores and the leading dots go, which leaves
    // "_.._x". Where nothing but dots and spaces was given, "backup" stands in.
    const struct {
        QString in;
        QString out;
    } cases[] = {
        {u"20260101T120000-from-1.0.9"_s, u"20260101T120000-from-1.0.9"_s},
        {u"Trip-3f2a1c"_s, u"Trip-3f2a1c"_s},
        {u"Ünïcode / notes"_s, u"_n_code _ notes"_s},
        {u" .. . "_s, u"backup"_s},
        {u""_s, u"backup"_s},
        {u"../../x"_s, u"_.._x"_s},
        {u"a\\b:c"_s, u"a_b_c"_s},
        {u"😀x"_s, u"_x"_s}, // one character, although two UTF-16 units
        {QString(100, u'a'), QString(80, u'a')},
    };
    for (const auto &c : cases)
        EXPECT_EQ(folio::sanitize_backup_part(c.in), c.out) << qPrintable(c.in);
}

TEST_F(UpdateBackups, WritesIntoTheRunFolderAndAnswersThePath)
{
    const auto result = write(u"20260101T120000-from-1.0.9"_s, u"Trip-3f2a1c"_s, "diary one");
    ASSERT_TRUE(result) << qPrintable(errorOf(result));
    const QString expected = m_backups + u"/20260101T120000-from-1.0.9/Trip-3f2a1c.diary"_s;
    EXPECT_EQ(result->toString(), expected);
    EXPECT_EQ(read(expected), "diary one");
    // Sent again in the same run: the same notebook, its file replaced.
    ASSERT_TRUE(write(u"20260101T120000-from-1.0.9"_s, u"Trip-3f2a1c"_s, "diary two"));
    EXPECT_EQ(read(expected), "diary two");
    // Hidden files are counted too, so a leftover temporary file with a leading dot would make
    // this 2.
    EXPECT_EQ(QDir(m_backups + u"/20260101T120000-from-1.0.9"_s).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(UpdateBackups, NumbersTwoNotebooksWhoseNamesSanitiseAlike)
{
    // Titles in another script of equal length, and ids alike in their
    // first characters, make one sanitised name.
    const QString stamp = u"20260101T120000-from-1.0.9"_s;
    const auto first = write(stamp, u"Путь-3f2a1c"_s, "first");
    // Sending the same name twice replaces the file, so the sanitised name alone cannot decide
    // between replacing and numbering: the two titles here have to be told apart although both
    // become "____-3f2a1c".
    const auto second = write(stamp, u"Мост-3f2a1c"_s, "second");
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->toString().endsWith(u"/____-3f2a1c.diary"_s));
    EXPECT_TRUE(second->toString().endsWith(u"/____-3f2a1c-2.diary"_s));
    EXPECT_EQ(read(first->toString()), "first");
    EXPECT_EQ(read(second->toString()), "second");
}

TEST_F(UpdateBackups, FailuresNameTheirCause)
{
    const QString stamp = u"20260101T120000"_s;
    EXPECT_EQ(errorOf(folio::writeUpdateBackup(m_data, std::nullopt, "n", "x")), u"Missing backup stamp"_s);
    EXPECT_EQ(errorOf(folio::writeUpdateBackup(m_data, "a\x01", "n", "x")), u"Missing backup stamp"_s);
    EXPECT_EQ(errorOf(folio::writeUpdateBackup(m_data, "s", std::nullopt, "x")), u"Missing backup name"_s);
    // These are the raw UTF-8 bytes of a letter, not their percent encoding, and such a header
    // counts as absent.
    EXPECT_EQ(errorOf(folio::writeUpdateBackup(m_data, "s", "\xc3\xa9", "x")), u"Missing backup name"_s);
    // A JSON body: the run folder is made all the same.
    EXPECT_EQ(errorOf(folio::writeUpdateBackup(m_data, stamp.toUtf8(), "n", std::nullopt)),
              u"Expected raw file bytes"_s);
    EXPECT_TRUE(QDir(m_backups + u'/' + stamp).exists());
    // An empty name is the name "backup".
    const auto empty = folio::writeUpdateBackup(m_data, stamp.toUtf8(), "", "x");
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->toString().endsWith(u"/backup.diary"_s));

    // A file where the run folder should be.
    QFile blocker(m_backups + u"/blocked"_s);
    // Opening a file does not create its folder; this works because the writes above have already
    // made m_backups.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(errorOf(write(u"blocked"_s, u"n"_s, "x")).startsWith(u"Could not create "_s + m_backups + u"/blocked: "_s));
    // A folder where the file should be.
    ASSERT_TRUE(QDir().mkpath(m_backups + u'/' + stamp + u"/taken.diary/inner"_s));
    ASSERT_TRUE(write(stamp, u"taken"_s, "x")); // numbered past the folder
}

TEST_F(UpdateBackups, KeepsTheThreeNewestRuns)
{
    for (const QString &run : {u"A"_s, u"B"_s, u"C"_s, u"D"_s})
        ASSERT_TRUE(QDir().mkpath(m_backups + u'/' + run + u"/inner"_s));
    // The write brings the runs to five, so the two lowest names, A and B, go. Each holds a
    // folder, so removing them has to recurse.
    ASSERT_TRUE(write(u"E"_s, u"n"_s, "x"));
    EXPECT_EQ(runs(), (QStringList{u"C"_s, u"D"_s, u"E"_s}));
}

TEST_F(UpdateBackups, NeverRemovesTheRunJustWrittenWhenItSortsLowest)
{
    // A clock once set ahead left runs that sort above today's.
    for (const QString &run : {u"30000101T000000"_s, u"30000102T000000"_s, u"30000103T000000"_s})
        ASSERT_TRUE(QDir().mkpath(m_backups + u'/' + run));
    const auto result = write(u"20260101T120000"_s, u"n"_s, "kept");
    ASSERT_TRUE(result);
    EXPECT_EQ(read(result->toString()), "kept");
    // Four runs exist after the write. By name alone the new one would go first; it is spared and
    // 30000101T000000 goes in its place, so three remain.
    EXPECT_EQ(runs(), (QStringList{u"20260101T120000"_s, u"30000102T000000"_s, u"30000103T000000"_s}));
}

TEST_F(UpdateBackups, PruningRemovesLinksButNotWhatTheyPointTo)
{
    // An outside folder linked as an old run, and linked from inside one.
    const QString outside = m_temp.path() + u"/outside"_s;
    ASSERT_TRUE(QDir().mkpath(outside));
    QFile precious(outside + u"/precious.diary"_s);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("words");
    precious.close();
    ASSERT_TRUE(QDir().mkpath(m_backups + u"/A"_s));
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), (m_backups + u"/A/link"_s).toUtf8().constData()), 0);
    // "0" sorts before "A", so this link would be the first to be pruned if links counted as runs.
    ASSERT_EQ(::symlink(outside.toUtf8().constData(), (m_backups + u"/0-linked"_s).toUtf8().constData()), 0);
    for (const QString &run : {u"B"_s, u"C"_s, u"D"_s})
        ASSERT_TRUE(QDir().mkpath(m_backups + u'/' + run));

    ASSERT_TRUE(write(u"E"_s, u"n"_s, "x"));
    // A is pruned together with the link inside it; the next check shows that the removal did not
    // descend into the linked folder.
    EXPECT_EQ(runs(), (QStringList{u"C"_s, u"D"_s, u"E"_s}));
    EXPECT_EQ(read(outside + u"/precious.diary"_s), "words");
    EXPECT_TRUE(QFileInfo(m_backups + u"/0-linked"_s).isSymLink());

    // A run folder that is a link is never written through.
    EXPECT_TRUE(errorOf(write(u"0-linked"_s, u"n"_s, "x")).startsWith(u"Could not create "_s));
    EXPECT_FALSE(QFile::exists(outside + u"/n.diary"_s));
}
