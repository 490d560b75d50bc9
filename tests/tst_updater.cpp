/*
 * Tests self-updating from the bottom up: version order, address rules, signed comments, download
 * limits, the swap of the program file, and then the whole updater. In the last part a local HTTP
 * server offers a manifest, check() answers with a handle, and the download calls take that
 * handle, verify the payload against its signature and, when asked to install, swap the file.
 * Answers come through callbacks, so the helpers spin an event loop until the callback has run or
 * a time limit passes. The UpdaterTest cases need the minisign tool on the PATH, because their
 * keys and signatures are made as they run.
 */
#include "base/programswap.h"
#include "localhttpserver.h"
#include "offscreenapp.h"
#include "scopedenv.h"
#include "update/signedversion.h"
#include "update/updatefetch.h"
#include "update/updater.h"
#include "update/updateurl.h"
#include "update/versionorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A file that cannot be opened gives the marker, so a lost program file shows up in a comparison
// as "<missing>" and not as empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArrayLiteral("<missing>");
}

// ASSERT_TRUE returns from this helper only, so after a failed open the calling test runs on,
// already marked as failed. Without `permissions` the file keeps the mode it was created with.
void writeFile(const QString &path, const QByteArray &content, QFile::Permissions permissions = {})
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
    file.close();
    if (permissions)
        file.setPermissions(permissions);
}

QStringList entries(const QString &folder)
{
    // Hidden and System bring in dot files and broken links, so a comparison with the full list
    // also catches leftovers that a plain listing would pass over.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Sets these five fields only; the others, such as trickleMs, keep their defaults until a test
// changes them. `headers` holds whole lines, each ended by "\r\n".
LocalHttpServer::Reply reply(const QByteArray &body, const QByteArray &status, const QByteArray &headers,
                             bool announceLength, bool stall)
{
    LocalHttpServer::Reply r;
    r.body = body;
    r.status = status;
    r.headers = headers;
    r.announceLength = announceLength;
    r.stall = stall;
    return r;
}

/// Runs the event loop until `done` holds or 20 s pass.
void spinUntil(const std::function<bool()> &done)
{
    // Reaching the time limit is not reported here. Callers have to look at their own result
    // afterwards, as wait() does with its "<no answer>".
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(5);
    // With the loop as its context, this timer cannot fire into a loop that has already been
    // destroyed.
    QTimer::singleShot(20000, &loop, &QEventLoop::quit);
    // A callback may have run before this point, and then there is nothing to wait for.
    if (!done())
        loop.exec();
}

} // namespace

TEST(VersionOrder, FollowsTheSharedTable)
{
    const QByteArray json = readFile(QStringLiteral(FOLIO_SOURCE_DIR "/tests/data/version-order.json"));
    // Each element is itself an array: versions within one group compare as equal, and later
    // groups are newer.
    const QJsonArray groups = QJsonDocument::fromJson(json).object().value(u"ascending").toArray();
    // A file that is absent or does not parse gives an empty array, with which the loops below
    // would pass without comparing anything.
    ASSERT_GT(groups.size(), 10);
    for (qsizetype i = 0; i < groups.size(); ++i) {
        for (qsizetype j = 0; j < groups.size(); ++j) {
            for (const QJsonValue a : groups[i].toArray()) {
                for (const QJsonValue b : groups[j].toArray()) {
                    // Each pair is met in both orders: groups 2 and 5 must give -1, and 5 and 2
                    // must give 1. Where i equals j, a version is also compared with itself and
                    // with its equals in the group, and 0 is expected.
                    const int expected = i < j ? -1 : (i > j ? 1 : 0);
                    EXPECT_EQ(folio::compareVersions(a.toString(), b.toString()), expected)
                        << qPrintable(a.toString()) << " vs " << qPrintable(b.toString());
                }
            }
        }
    }
}

TEST(UpdateUrl, HttpsOnlyAndLocalHttpInTestBuilds)
{
    const struct {
        const char *url;
        bool release;
        bool test;
    } cases[] = {
        {"https://updates.example/quillhaven/latest.json", true, true},
        {"http://updates.example/quillhaven/latest.json", false, false},
        {"http://127.0.0.1:4321/latest.json", false, true},
        {"http://127.0.0.1/latest.json", false, false},
        {"http://localhost:4321/latest.json", false, false},
        {"http://127.0.0.2:4321/latest.json", false, false},
        {"http://user@127.0.0.1:4321/latest.json", false, false},
        {"ftp://127.0.0.1:21/x", false, false},
        {"file:///etc/passwd", false, false},
        {"https:///nohost", false, false},
    };
    for (const auto &c : cases) {
        const QUrl url(QString::fromLatin1(c.url));
        EXPECT_EQ(folio::isAllowedUpdateUrl(url, false), c.release) << c.url;
        EXPECT_EQ(folio::isAllowedUpdateUrl(url, true), c.test) << c.url;
    }

    const QString host = u"updates.example"_s;
    // The override is an address that a test build accepts, yet a release build ignores it and
    // takes the fixed HTTPS endpoint.
    EXPECT_EQ(folio::updateEndpoint(false, host, u"http://127.0.0.1:4321/x"_s).toString(),
              u"https://updates.example/quillhaven/latest.json"_s);
    EXPECT_EQ(folio::updateEndpoint(true, host, u"http://127.0.0.1:4321/x"_s).toString(),
              u"http://127.0.0.1:4321/x"_s);
    // In a test build a refused override does not fall back to the public host. Even the HTTPS
    // address, which the rule above allows, is replaced by a local one, so a misconfigured test
    // run does not ask the real server.
    for (const QString &refused : {u""_s, u"https://updates.example/x"_s, u"http://localhost:4321/x"_s})
        EXPECT_EQ(folio::updateEndpoint(true, host, refused).toString(),
                  u"http://127.0.0.1:9/quillhaven/latest.json"_s)
            << qPrintable(refused);
}

TEST(SignedVersion, OnlyTheFixedFormNamingTheOfferedNewerVersionPasses)
{
    const QString platform = u"linux-x86_64"_s;
    const QString noVersion = u"The update's signature does not name a Quillhaven version for this computer."_s;
    // The running version is 1.0.9 in each case. The refusals show the order of the checks: first
    // the exact form and platform, then equality with the offered text, then whether the version
    // is newer. So 1.0.5 offered as 9.9.9 is refused for the mismatch, although it is also too
    // old, and "v1.0.10" fails because the comparison is of text.
    const struct {
        const char *comment;
        const char *offered;
        QString refusal; ///< empty: accepted
    } cases[] = {
        {"quillhaven 1.0.10 linux-x86_64", "1.0.10", {}},
        {"quillhaven 2.0.0-beta.2 linux-x86_64", "2.0.0-beta.2", {}},
        // An old build's own signing, served as a new version.
        {"quillhaven 1.0.5 (2025-01-01)", "9.9.9", noVersion},
        {"quillhaven 1.0.5 linux-x86_64", "9.9.9",
         u"The update's signature is for version 1.0.5, not for the offered 9.9.9."_s},
        {"quillhaven 1.0.10 linux-x86_64", "v1.0.10",
         u"The update's signature is for version 1.0.10, not for the offered v1.0.10."_s},
        {"quillhaven 1.0.9 linux-x86_64", "1.0.9",
         u"The update's signature is for version 1.0.9, which is not newer than this one (1.0.9)."_s},
        {"quillhaven 1.0.8 linux-x86_64", "1.0.8",
         u"The update's signature is for version 1.0.8, which is not newer than this one (1.0.9)."_s},
        {"quillhaven 1.0.10 linux-aarch64", "1.0.10", noVersion},
        {"quillhaven update", "1.0.10", noVersion},
        {"timestamp:1767225600\tfile:quillhaven-folioverse\thashed", "1.0.10", noVersion},
        {"quillhaven  1.0.10 linux-x86_64", "1.0.10", noVersion},
        {"quillhaven 1.0.10 linux-x86_64 ", "1.0.10", noVersion},
        {" quillhaven 1.0.10 linux-x86_64", "1.0.10", noVersion},
        {"Quillhaven 1.0.10 linux-x86_64", "1.0.10", noVersion},
        {"quillhaven 1.0.10\tlinux-x86_64", "1.0.10", noVersion},
        {"", "1.0.10", noVersion},
    };
    for (const auto &c : cases) {
        const auto verdict = folio::checkSignedVersion(QByteArrayView(c.comment), QString::fromLatin1(c.offered),
                                                       u"1.0.9"_s, platform);
        EXPECT_EQ(verdict ? QString() : verdict.error(), c.refusal) << c.comment;
    }
    // Bytes that are not UTF-8 never pass as the version's text.
    EXPECT_FALSE(folio::checkSignedVersion("quillhaven 1.0.10\xff linux-x86_64", u"1.0.10\uFFFD"_s, u"1.0.9"_s, platform));
    // What is written when signing has to be the form that checkSignedVersion accepts, with single
    // spaces and nothing after the platform; offer() below relies on this.
    EXPECT_EQ(folio::trustedCommentFor(u"1.2.0"_s, platform), u"quillhaven 1.2.0 linux-x86_64"_s);
}

class UpdateFetchTest : public OffscreenAppTest
{
protected:
    struct Outcome {
        bool done = false;
        std::optional<QString> error;
        // -2 means that the length callback never ran, while -1 is what the fetch reports when the
        // server announces no length.
        qint64 announced = -2;
        QByteArray body;
    };

    // The defaults are generous (1 MiB, 30 s idle, 60 s of grace), so a test tightens only the
    // limit it is about. `testBuild` has to be true for the local server's plain HTTP address to
    // be accepted at all.
    Outcome fetch(const QByteArray &url, qint64 maxBytes = 1 << 20, int idleMs = 30000, bool testBuild = true,
                  int graceMs = 60000)
    {
        QNetworkAccessManager network;
        // The manager is declared before the request, so it outlives the request that uses it. The
        // last value is the pace in bytes per second that a download has to keep once the grace
        // time is over.
        folio::UpdateFetch request(&network, {maxBytes, idleMs, testBuild, graceMs, 1000});
        Outcome outcome;
        request.start(
            QUrl(QString::fromLatin1(url)), [&](qint64 length) { outcome.announced = length; },
            [&](QByteArrayView chunk, QString &) {
                outcome.body += chunk;
                return true;
            },
            [&](const std::optional<QString> &error) {
                outcome.error = error;
                outcome.done = true;
            });
        spinUntil([&] { return outcome.done; });
        return outcome;
    }

    LocalHttpServer m_server;
};

TEST_F(UpdateFetchTest, StreamsAnAnswerWithinItsLimits)
{
    m_server.route("/ok", reply("hello", "200 OK", {}, true, false));
    m_server.route("/unannounced", reply("hello", "200 OK", {}, false, false));
    m_server.route("/moved", reply({}, "302 Found", "Location: " + m_server.url("/ok") + "\r\n", true, false));
    for (const QByteArray path : {"/ok", "/unannounced", "/moved"}) {
        const Outcome outcome = fetch(m_server.url(path));
        EXPECT_FALSE(outcome.error) << path.constData() << ": " << qPrintable(outcome.error.value_or(QString()));
        EXPECT_EQ(outcome.body, "hello") << path.constData();
        // The redirect has an empty body of its own, so an announced length of 5 for "/moved"
        // shows that the length comes from the final answer.
        EXPECT_EQ(outcome.announced, path == "/unannounced" ? -1 : 5) << path.constData();
    }
}

TEST_F(UpdateFetchTest, RefusesWhatBreaksTheRules)
{
    // Both bodies are 2000 bytes against a limit of 1000. The first can be refused on its
    // announced length; the second has none, so the bytes must be counted as they arrive, and the
    // differing messages show which check caught it.
    m_server.route("/big", reply(QByteArray(2000, 'x'), "200 OK", {}, true, false));
    m_server.route("/big-unannounced", reply(QByteArray(2000, 'x'), "200 OK", {}, false, false));
    m_server.route("/missing", reply({}, "404 Not Found", {}, true, false));
    // localhost is refused even in a test build, so this shows that the address rule applies to
    // redirect targets and not only to the first address.
    m_server.route("/away", reply({}, "302 Found", "Location: http://localhost:9/x\r\n", true, false));
    const struct {
        const char *path;
        const char *error;
    } cases[] = {
        {"/big", "The update is larger than allowed."},
        {"/big-unannounced", "The update is larger than announced or allowed."},
        {"/missing", "The update server answered with status 404."},
        {"/away", "The update server sent the request to an address that is not allowed."},
    };
    for (const auto &c : cases) {
        const Outcome outcome = fetch(m_server.url(c.path), 1000);
        EXPECT_EQ(outcome.error.value_or(u"<none>"_s).toStdString(), c.error) << c.path;
    }
    // Plain HTTP is never asked in a release build.
    const qsizetype asked = m_server.requests().size();
    EXPECT_EQ(fetch(m_server.url("/big"), 1000, 30000, false).error.value_or(u"<none>"_s),
              u"The update address is not allowed: HTTPS only."_s);
    // An unchanged count shows that the address was refused before anything was sent.
    EXPECT_EQ(m_server.requests().size(), asked);
}

TEST_F(UpdateFetchTest, FailsWhenTheServerStopsAnswering)
{
    m_server.route("/stall", reply({}, "200 OK", {}, true, true));
    const Outcome outcome = fetch(m_server.url("/stall"), 1000, 300);
    EXPECT_EQ(outcome.error.value_or(u"<none>"_s), u"The update server stopped answering."_s);
}

TEST_F(UpdateFetchTest, EndsATrickleThatFallsBehindThePace)
{
    // A byte every 50 ms (20 bytes a second) keeps the idle timer happy but
    // never the pace of 1000 bytes a second; a large announced length buys
    // it no time.
    LocalHttpServer::Reply trickle = reply(QByteArray(100'000, 'x'), "200 OK", {}, true, false);
    trickle.trickleMs = 50;
    m_server.route("/trickle", trickle);
    QElapsedTimer clock;
    clock.start();
    // With 600 ms of grace, about 12 bytes have arrived when the pace first counts, where 1000
    // bytes a second would have brought 600. The idle limit stays at 30 s, so it cannot be what
    // ends the download.
    const Outcome outcome = fetch(m_server.url("/trickle"), 1 << 20, 30000, true, 600);
    EXPECT_EQ(outcome.error.value_or(u"<none>"_s),
              u"The update server sent too little for too long, so the download was stopped."_s);
    // Chunks are handed on as they arrive, so a caller may already hold part of a download that
    // then fails.
    EXPECT_FALSE(outcome.body.isEmpty());
    // At one byte every 50 ms the whole body would take 5000 s. The bound is also below the 20 s
    // of spinUntil(), so passing means that the fetch ended by itself.
    EXPECT_LT(clock.elapsed(), 15000);

    // An answer that keeps the pace is whole.
    m_server.route("/brisk", reply(QByteArray(5000, 'y'), "200 OK", {}, true, false));
    EXPECT_EQ(fetch(m_server.url("/brisk"), 1 << 20, 30000, true, 600).body, QByteArray(5000, 'y'));
}

TEST(StagedProgram, AFolderThatTakesNoFileIsFoundBeforeAnyDownload)
{
    // Permissions do not stop root: a folder of the kernel's does.
    const auto staged = folio::StagedProgram::create("/sys/quillhaven-folioverse");
    ASSERT_FALSE(staged);
    // The error depends on how /sys is mounted: read-only gives EROFS, otherwise creating a file
    // there gives EACCES.
    EXPECT_TRUE(staged.error() == EACCES || staged.error() == EROFS) << staged.error();
}

TEST(StagedProgram, ReplacesTheProgramKeepingItsModeAndCanRollBack)
{
    QTemporaryDir folder;
    const QString program = folder.path() + u"/app"_s;
    // The mode differs from the 0600 of a staged file, so the test can tell whether install()
    // carried it over.
    writeFile(program, "old program", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup);

    auto staged = folio::StagedProgram::create(program.toUtf8());
    ASSERT_TRUE(staged);
    struct stat info {};
    ASSERT_EQ(::fstat(staged->fd(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u); // nobody runs it before it is checked
    ASSERT_EQ(::write(staged->fd(), "new program", 11), 11);
    // install() puts the staged file under the program's name and keeps the old one beside it as
    // app.previous. The returned swap holds what rollBackProgram() needs to undo this.
    const auto swap = staged->install();
    ASSERT_TRUE(swap);
    EXPECT_EQ(readFile(program), "new program");
    // The kept file still has the original mode, so it serves as the reference for the new one.
    // The mask covers Qt's four groups of permission flags: owner, user, group and other.
    EXPECT_EQ(QFileInfo(program).permissions() & 0x7777, QFileInfo(swap->previous).permissions() & 0x7777);
    EXPECT_EQ(readFile(QString::fromUtf8(swap->previous)), "old program");
    EXPECT_EQ(entries(folder.path()), (QStringList{u"app"_s, u"app.previous"_s}));

    ASSERT_TRUE(folio::rollBackProgram(*swap));
    EXPECT_EQ(readFile(program), "old program");
    // Rolling back moves the kept program into place and does not copy it, so app.previous is gone
    // and a second roll-back would find nothing.
    EXPECT_EQ(entries(folder.path()), QStringList{u"app"_s});

    // The new program's confirmation and the roll-back: whichever comes
    // first wins, the other finds the kept program gone.
    auto again = folio::StagedProgram::create(program.toUtf8());
    ASSERT_TRUE(again);
    ASSERT_EQ(::write(again->fd(), "new program", 11), 11);
    const auto second = again->install();
    ASSERT_TRUE(second);
    {
        // A later start leaves the kept program alone while its installer waits.
        const folio::FileDescriptor held = folio::holdPreviousProgram(second->previous);
        ASSERT_TRUE(held.isValid());
        EXPECT_FALSE(folio::putBackUnconfirmedProgram(program.toUtf8()));
        EXPECT_EQ(readFile(program), "new program");
    }
    // Confirming removes app.previous. That is why the roll-back after it reports ENOENT, and why
    // putting back an unconfirmed program finds nothing to do.
    EXPECT_TRUE(folio::confirmUpdatedProgram(program.toUtf8()));
    const auto late = folio::rollBackProgram(*second);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error(), ENOENT);
    EXPECT_FALSE(folio::putBackUnconfirmedProgram(program.toUtf8()));
    EXPECT_EQ(readFile(program), "new program");
    EXPECT_EQ(entries(folder.path()), QStringList{u"app"_s});

    // Dropped before install: nothing is left over.
    {
        auto abandoned = folio::StagedProgram::create(program.toUtf8());
        ASSERT_TRUE(abandoned);
    }
    EXPECT_EQ(entries(folder.path()), QStringList{u"app"_s});
}

/// The updater against a local server, with keys made by minisign now.
class UpdaterTest : public OffscreenAppTest
{
protected:
    QTemporaryDir m_temp;
    QString m_program = m_temp.path() + u"/app"_s;
    LocalHttpServer m_server;
    // Filled by the callback from makeUpdater(), which captures the fixture; the tests keep their
    // updaters as locals, so these are gone before the list is.
    QList<QJsonObject> m_events;

    void SetUp() override
    {
        writeFile(m_program, "old program", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                | QFile::ExeGroup);
        // -W leaves the secret key without a password, so neither this call nor the later signing
        // stops to ask for one. The pair is new for each test.
        run({u"-G"_s, u"-W"_s, u"-p"_s, key(u"pub"_s), u"-s"_s, key(u"key"_s)});
    }

    [[nodiscard]] QString key(const QString &suffix) const { return m_temp.path() + u"/keys."_s + suffix; }

    static void run(const QStringList &arguments)
    {
        QProcess tool;
        tool.start(u"minisign"_s, arguments);
        // This also fails when minisign cannot be started. As in writeFile(), the ASSERT leaves
        // only the helper, and the test itself runs on.
        ASSERT_TRUE(tool.waitForFinished(30000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().constData();
    }

    /// Serves `payload` as version `version`, signed; `tamper` changes the
    /// bytes after signing.
    /// `signedAs` is the trusted comment (default: the release form for `version`).
    void offer(const QString &version, const QByteArray &payload, const QByteArray &tampered = {},
               const QString &signedAs = {})
    {
        const QString file = m_temp.path() + u"/payload"_s;
        writeFile(file, payload);
        // minisign's signature covers the trusted comment as well as the file, so the version
        // named there cannot be changed without the key. Passing `signedAs` gives a comment that
        // is validly signed but says something else.
        const QString comment =
            signedAs.isEmpty() ? folio::trustedCommentFor(version, u"linux-"_s + QSysInfo::buildCpuArchitecture())
                               : signedAs;
        run({u"-S"_s, u"-s"_s, key(u"key"_s), u"-m"_s, file, u"-t"_s, comment});
        // The .minisig file has several lines; base64 turns the whole of it into one string for
        // the manifest.
        const QByteArray signature = readFile(file + u".minisig"_s).toBase64();
        // The platform key is built from the CPU architecture, as the default trusted comment is,
        // so both agree on whichever machine the tests are built for.
        const QJsonObject manifest{
            {u"version"_s, version},
            {u"notes"_s, u"Better pages"_s},
            {u"pub_date"_s, u"2026-12-01T00:00:00Z"_s},
            {u"required"_s, true},
            {u"platforms"_s,
             QJsonObject{{u"linux-"_s + QSysInfo::buildCpuArchitecture(),
                          QJsonObject{{u"url"_s, QString::fromLatin1(m_server.url("/payload"))},
                                      {u"signature"_s, QString::fromLatin1(signature)}}}}},
        };
        m_server.route("/latest.json", reply(QJsonDocument(manifest).toJson(), "200 OK", {}, true, false));
        // The signature was made from `payload`, so other bytes served here no longer match it. An
        // empty `tampered` means that the signed bytes are served as they are.
        m_server.route("/payload", reply(tampered.isEmpty() ? payload : tampered, "200 OK", {}, true, false));
    }

    std::unique_ptr<folio::Updater> makeUpdater(const QByteArray &publicKey)
    {
        // The updater takes itself to be 1.0.9, so an offer of 1.0.10 is newer and one of 1.0.9 is
        // not. The `true` marks a test build, without which the local address would be refused.
        return std::make_unique<folio::Updater>(
            folio::UpdaterSettings{QUrl(QString::fromLatin1(m_server.url("/latest.json"))), publicKey, u"1.0.9"_s,
                                   m_program, true, 30000},
            [this](const QJsonObject &event) { m_events.append(event); });
    }

    // The key file is encoded whole, like the signature, and not just its key line.
    [[nodiscard]] QByteArray publicKey() const { return readFile(key(u"pub"_s)).toBase64(); }

    /// Offers `payload` as 1.0.10, signed, but served with the byte at `at` changed.
    void offerTampered(const QByteArray &payload, qsizetype at)
    {
        QByteArray changed = payload;
        // Flips the lowest bit, so 'p' becomes 'q'. The length stays the same, which leaves the
        // signature as the only check that can notice.
        changed[at] = char(changed[at] ^ 1);
        offer(u"1.0.10"_s, payload, changed);
    }

    /// Checks for the offer; gives its handle.
    static int handleOf(folio::Updater &updater)
    {
        // An ASSERT cannot be used in a function that returns a value, so a failed check is
        // recorded by EXPECT_TRUE and -1 is returned as the handle.
        const auto found = wait([&](const auto &respond) { updater.check(respond); });
        EXPECT_TRUE(found);
        return found ? found->toObject().value(u"handle").toInt() : -1;
    }

    // Turns an asynchronous call into a blocking one. `call` starts the work with the responder it
    // is given, and a responder that is not called in time becomes an error, so tests handle both
    // kinds of failure alike.
    static folio::CommandResult wait(const std::function<void(const folio::Updater::Responder &)> &call)
    {
        std::optional<folio::CommandResult> result;
        call([&](const folio::CommandResult &r) { result = r; });
        spinUntil([&] { return result.has_value(); });
        return result.value_or(std::unexpected(u"<no answer>"_s));
    }
};

TEST_F(UpdaterTest, ChecksDownloadsVerifiesAndInstalls)
{
    // 3,145,745 bytes: large enough to come in several pieces, with an odd remainder, so the last
    // piece is unlikely to be a full one.
    const QByteArray payload(3 * 1024 * 1024 + 17, 'p');
    offer(u"1.0.10"_s, payload);
    auto updater = makeUpdater(publicKey());

    const auto found = wait([&](const auto &respond) { updater->check(respond); });
    ASSERT_TRUE(found) << qPrintable(found.error());
    const QJsonObject answer = found->toObject();
    EXPECT_EQ(answer.value(u"version").toString(), u"1.0.10"_s);
    EXPECT_EQ(answer.value(u"notes").toString(), u"Better pages"_s);
    EXPECT_EQ(answer.value(u"rawJson").toObject().value(u"required"), QJsonValue(true));
    EXPECT_FALSE(answer.contains(u"url"_s)); // the page never names what is fetched

    const int handle = answer.value(u"handle").toInt();
    // 7 is an id chosen by the caller. It comes back in each event, which lets the receiver match
    // progress to its own request.
    const auto installed = wait([&](const auto &respond) { updater->downloadAndInstall(handle, 7, respond); });
    ASSERT_TRUE(installed) << qPrintable(installed.error());
    EXPECT_EQ(readFile(m_program), payload);
    EXPECT_TRUE(QFileInfo(m_program).isExecutable());
    EXPECT_EQ(QFileInfo(m_program).permissions(), QFileInfo(m_program + u".previous"_s).permissions());
    EXPECT_EQ(entries(m_temp.path()).filter(u"app"_s), (QStringList{u"app"_s, u"app.previous"_s}));

    ASSERT_GE(m_events.size(), 3);
    EXPECT_EQ(m_events.first().value(u"event").toString(), u"Started"_s);
    EXPECT_EQ(m_events.first().value(u"contentLength").toInteger(), payload.size());
    EXPECT_EQ(m_events.last().value(u"event").toString(), u"Finished"_s);
    // Events without a chunkLength add 0, so the sum counts just the progress events and has to
    // come to the payload's exact size.
    qint64 sum = 0;
    for (const QJsonObject &event : m_events) {
        EXPECT_EQ(event.value(u"id").toInt(), 7);
        sum += event.value(u"chunkLength").toInteger();
    }
    EXPECT_EQ(sum, payload.size());

    // takeInstalled() is static, so its state outlives the updater. It gives the swap once and
    // then nothing; a test that installs should take it, so that a later one does not find it.
    const auto swap = folio::Updater::takeInstalled();
    ASSERT_TRUE(swap);
    EXPECT_EQ(swap->previous, (m_program + u".previous"_s).toUtf8());
    EXPECT_FALSE(folio::Updater::takeInstalled());
}

TEST_F(UpdaterTest, ChecksAPayloadAheadAndInstallsThatFileWithoutAskingAgain)
{
    const QByteArray payload(100'000, 'v');
    offerTampered(payload, 10);
    auto updater = makeUpdater(publicKey());
    const int handle = handleOf(*updater);
    const auto bad = wait([&](const auto &respond) { updater->downloadAndVerify(handle, respond); });
    EXPECT_EQ(bad ? u"<ok>"_s : bad.error(), u"The update's signature does not match the file."_s);
    // Neither a kept program nor another file named after it may remain when the verification
    // fails.
    EXPECT_EQ(entries(m_temp.path()).filter(u"app"_s), QStringList{u"app"_s});

    // The same handle is used again, so a failed verification does not use it up. The updater
    // still goes by the first manifest, whose signature fits because this offer has the same bytes
    // and the same key.
    offer(u"1.0.10"_s, payload);
    const auto checked = wait([&](const auto &respond) { updater->downloadAndVerify(handle, respond); });
    ASSERT_TRUE(checked) << qPrintable(checked.error());
    EXPECT_EQ(readFile(m_program), "old program"); // checked, not installed
    // Verifying ahead sends no progress events; they come only with the install below.
    EXPECT_TRUE(m_events.isEmpty());
    const qsizetype asked = m_server.requests().size();
    const auto installed = wait([&](const auto &respond) { updater->downloadAndInstall(handle, 4, respond); });
    ASSERT_TRUE(installed) << qPrintable(installed.error());
    // The install uses the file that was already checked, so neither the manifest nor the payload
    // is requested again.
    EXPECT_EQ(m_server.requests().size(), asked);
    EXPECT_EQ(readFile(m_program), payload);
    // With nothing left to download, the events shrink to three, and the middle one reports all
    // 100,000 bytes as a single chunk.
    ASSERT_EQ(m_events.size(), 3);
    EXPECT_EQ(m_events[1].value(u"chunkLength").toInteger(), payload.size());
    EXPECT_TRUE(folio::Updater::takeInstalled());
}

TEST_F(UpdaterTest, NothingNewerIsNull)
{
    offer(u"1.0.9"_s, "same");
    auto updater = makeUpdater(publicKey());
    const auto found = wait([&](const auto &respond) { updater->check(respond); });
    ASSERT_TRUE(found) << qPrintable(found.error());
    // Null inside a successful result means that there is no newer version, which the caller can
    // tell from a check that failed.
    EXPECT_TRUE(found->isNull());
}

TEST_F(UpdaterTest, RefusesAndLeavesTheProgramAsItWas)
{
    // An unsigned-looking manifest bigger than the cap.
    m_server.route("/huge.json", reply(QByteArray(folio::Updater::kMaxManifestBytes + 1, ' '), "200 OK", {}, true, false));
    {
        auto updater = std::make_unique<folio::Updater>(
            folio::UpdaterSettings{QUrl(QString::fromLatin1(m_server.url("/huge.json"))), publicKey(), u"1.0.9"_s,
                                   m_program, true, 30000},
            [](const QJsonObject &) {});
        const auto found = wait([&](const auto &respond) { updater->check(respond); });
        // The body is one byte over the limit. This is the message for an announced length that is
        // too large, so the manifest is turned down before its content matters.
        EXPECT_EQ(found ? u"<ok>"_s : found.error(), u"The update is larger than allowed."_s);
    }

    const QByteArray payload(200'000, 'p');
    offerTampered(payload, 100);
    auto updater = makeUpdater(publicKey());
    const int handle = handleOf(*updater);
    const auto installed = wait([&](const auto &respond) { updater->downloadAndInstall(handle, 1, respond); });
    EXPECT_EQ(installed ? u"<ok>"_s : installed.error(), u"The update's signature does not match the file."_s);
    EXPECT_EQ(readFile(m_program), "old program");
    EXPECT_EQ(entries(m_temp.path()).filter(u"app"_s), QStringList{u"app"_s});
    // Staged files are hidden and have a name of their own, so the filter for "app" above could
    // miss one; this looks for them by their prefix.
    EXPECT_FALSE(QDir(m_temp.path()).entryList({u".quillhaven-*"_s}, QDir::Files | QDir::Hidden).size());

    // An old signed build offered as a newer version: refused before it is
    // asked for.
    const qsizetype asked = m_server.requests().size();
    // No tampered bytes are passed, so payload and signature match, and the wording of the trusted
    // comment is the only ground for refusal.
    offer(u"9.9.9"_s, payload, {}, u"quillhaven 1.0.5 (2025-01-01)"_s);
    const auto old = wait([&](const auto &respond) { updater->check(respond); });
    // check() still answers with an offer here. The signed comment is judged in the download call,
    // before the payload is requested.
    ASSERT_TRUE(old);
    const auto pushed = wait([&](const auto &respond) {
        updater->downloadAndInstall(old->toObject().value(u"handle").toInt(), 2, respond);
    });
    EXPECT_EQ(pushed ? u"<ok>"_s : pushed.error(),
              u"The update's signature does not name a Quillhaven version for this computer."_s);
    EXPECT_EQ(readFile(m_program), "old program");
    EXPECT_EQ(m_server.requests().size(), asked + 1); // the manifest only

    // No key: no updates, and never "no check".
    for (const QByteArray &setting : {QByteArray(), QByteArray("bm90IGEga2V5")}) {
        auto off = makeUpdater(setting);
        const auto refused = wait([&](const auto &respond) { off->check(respond); });
        // The refusal comes from check() itself, although the server still offers 9.9.9. It is an
        // error and not the null answer, which would read as being up to date.
        EXPECT_EQ(refused ? u"<ok>"_s : refused.error(), u"Updates are not set up in this build."_s);
    }
}
