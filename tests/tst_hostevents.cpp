/*
 * Checks the two ways news reaches the page: named events, which may be emitted from any thread,
 * and links handed over on the command line.
 */
#include "shell/deeplinks.h"
#include "shell/hostevents.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

using folio::DeepLinks;
using folio::HostEvents;

TEST(HostEvents, AcceptsOnlyLettersDigitsAndTheFourMarks)
{
    // Letters are not limited to ASCII, as the umlaut shows. Below, the trailing newline guards
    // against a pattern whose end anchor would let it through.
    for (const char16_t *name : {u"qh-undo", u"oauth-code", u"deep-link://new-url", u"a_b", u"Ärger1"})
        EXPECT_TRUE(HostEvents::isValidName(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
    for (const char16_t *name : {u"", u"a b", u"a.b", u"a?b", u"x\n"})
        EXPECT_FALSE(HostEvents::isValidName(QString::fromUtf16(name))) << QString::fromUtf16(name).toStdString();
}

TEST(HostEvents, DeliversOnTheMainThreadWhenEmittedFromAnother)
{
    // QCoreApplication keeps referring to argc and argv, so they must be declared before it and
    // outlive it.
    int argc = 1;
    char name[] = "tst";
    char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    HostEvents events;
    QThread *deliveredOn = nullptr;
    QString payload;
    // The receiver belongs to the main thread, so delivery waits for its event loop, even if the
    // worker emits before exec() starts.
    QObject::connect(&events, &HostEvents::eventEmitted, &events, [&](const QString &, const QJsonValue &value) {
        deliveredOn = QThread::currentThread();
        payload = value.toString();
        app.quit();
    });
    std::unique_ptr<QThread> worker(QThread::create([&] { events.emitEvent(QStringLiteral("oauth-code"), u"/?code=1"_qs); }));
    worker->start();
    app.exec();
    // Destroying a QThread that is still running is fatal, so it must finish before the pointer
    // goes.
    worker->wait();
    EXPECT_EQ(deliveredOn, app.thread());
    EXPECT_EQ(payload, QStringLiteral("/?code=1"));
}

TEST(DeepLinks, TakesExactlyOneArgumentOfTheScheme)
{
    const QStringList schemes{QStringLiteral("folioverse")};
    const QString app = QStringLiteral("/usr/bin/app");
    // The scheme matches in any case, but the link is returned as typed. Two links give none, and
    // so does the scheme's name without a colon.
    const struct {
        QStringList arguments;
        std::optional<QString> link;
    } cases[] = {
        {{app, QStringLiteral("folioverse://open/abc-1")}, QStringLiteral("folioverse://open/abc-1")},
        {{app, QStringLiteral("FolioVerse://open/x")}, QStringLiteral("FolioVerse://open/x")},
        {{app}, std::nullopt},
        {{app, QStringLiteral("folioverse://open/a"), QStringLiteral("folioverse://open/b")}, std::nullopt},
        {{app, QStringLiteral("https://example.com")}, std::nullopt},
        {{app, QStringLiteral("folioverse")}, std::nullopt},
        {{app, QStringLiteral("/home/a/Trip.diary")}, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DeepLinks::linkFromArguments(c.arguments, schemes), c.link) << c.arguments.join(u' ').toStdString();

    DeepLinks links(schemes);
    links.setFromStartup({app, QStringLiteral("https://example.com")});
    // A foreign argument leaves no current link; a matching one is then held as a list of one.
    EXPECT_EQ(links.current(), std::nullopt);
    links.setFromStartup({app, QStringLiteral("folioverse://open/x")});
    EXPECT_EQ(links.current(), QStringList{QStringLiteral("folioverse://open/x")});
}

} // namespace
