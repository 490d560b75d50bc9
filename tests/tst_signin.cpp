/*
 * Drives the loopback listener for the sign-in redirect through real sockets, playing the browser.
 * Each listener gives its port at once and then serves from a thread of its own, answering
 * requests with a fixed page. The first request that carries a redirect is passed to the emitter
 * and ends the listener; a deadline or the app's shutdown ends it otherwise. Events gathers the
 * payloads under a lock, so the tests can wait for one and then check that no second follows.
 */
#include "commands/signin.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace Qt::Literals::StringLiterals;

// Compared byte for byte with what a client receives. The Content-Length is the size of the markup
// after the blank line, 214 bytes, so a change to the text needs a new number.
const QByteArray kAnswer =
    "HTTP/1.1 200 OK\r\n"
    "Content-Type: text/html; charset=utf-8\r\n"
    "Cache-Control: no-store\r\n"
    "Content-Length: 214\r\n"
    "Connection: close\r\n"
    "\r\n"
    "<html><body style=\"font-family:sans-serif;text-align:center;margin-top:20vh\">"
    "<h2>Return to Quillhaven: Folioverse</h2>"
    "<p>You can close this tab. The app will tell you if Google Drive is connected.</p>"
    "</body></html>";

// What the responder emitted, from its own thread.
class Events final {
public:
    folio::SignInEmitter emitter()
    {
        // The function keeps a bare pointer to this object, so the object must outlive any
        // responder that may still emit.
        return [this](const QString &payload) {
            const std::lock_guard lock(m_mutex);
            m_payloads.push_back(payload);
            m_changed.notify_all();
        };
    }
    std::vector<QString> waitForFirst(std::chrono::milliseconds patience)
    {
        std::unique_lock lock(m_mutex);
        // The condition is checked before waiting, so a payload that came earlier is not missed.
        // If time runs out the list is returned empty, which fails the caller's comparison.
        m_changed.wait_for(lock, patience, [this] { return !m_payloads.empty(); });
        return m_payloads;
    }
    // Takes a copy without waiting, for checks that nothing, or nothing more, has come.
    std::vector<QString> now()
    {
        const std::lock_guard lock(m_mutex);
        return m_payloads;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<QString> m_payloads;
};

// A blocking client socket with a read time-out, closed when it goes.
class Client final {
public:
    explicit Client(int port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Without the 20 second limit, a listener that never answers would hang the whole test run
        // in recv.
        timeval patience{20, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port));
        // A refused connection is recorded, not treated as a failure, because portRefuses looks
        // for exactly that.
        m_connected = ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
    }
    ~Client() { ::close(m_fd); }
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    [[nodiscard]] bool connected() const { return m_connected; }
    void send(const QByteArray &bytes) const
    {
        // MSG_NOSIGNAL turns a connection closed by the other side into an error; the default
        // SIGPIPE would kill the test program.
        ASSERT_EQ(::send(m_fd, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL), bytes.size());
    }
    [[nodiscard]] QByteArray readToEnd() const
    {
        QByteArray all;
        char buffer[4096];
        ssize_t n = 0;
        // Ends when the other side closes or when the read fails or times out. What came so far is
        // returned in each case, so a cut answer shows up in the comparison.
        while ((n = ::recv(m_fd, buffer, sizeof buffer, 0)) > 0)
            all.append(buffer, n);
        return all;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};

int listen(Events &events, folio::LoopbackTimings timings = {})
{
    const folio::CommandResult port = folio::oauth_listen(folio::HostRequest{}, events.emitter(), timings);
    EXPECT_TRUE(port.has_value());
    // A failed start gives port 0, which the range check below reports as well.
    const int number = port ? port->toInt() : 0;
    EXPECT_GE(number, 1);
    EXPECT_LE(number, 65535);
    return number;
}

bool portRefuses(int port)
{
    return !Client(port).connected();
}

// One connection of a case: the chunks it sends, 200 ms apart; none and
// `hangUp` is a connection closed at once; `silent` one that stays open.
struct Visit {
    std::vector<QByteArray> chunks;
    bool hangUp = false;
    bool silent = false;
};

// One run against a fresh listener: the earlier visits must not end it, and then the redirect
// must.
struct ListenerCase {
    const char *name;
    std::vector<Visit> before; // answered, no event
    Visit redirect;
    QString event; // empty: none expected
};

// Ends with the blank line that closes a request's headers.
const QByteArray kHeaders = "Host: 127.0.0.1\r\nUser-Agent: test\r\n\r\n";

Visit request(const QByteArray &line, const QByteArray &rest = kHeaders)
{
    return {{line + rest}};
}

std::vector<ListenerCase> cases()
{
    // In the long request line "GET /?code=" takes 11 bytes, so a line cut at 4096 keeps 4085 of
    // the padding. As a header, the same 5000 bytes do no harm to the event.
    QByteArray padding(5000, 'h');
    return {
        {"code", {}, request("GET /?state=abc&code=xyz HTTP/1.1\r\n"), u"/?state=abc&code=xyz"_s},
        {"denied", {}, request("GET /?error=access_denied&state=abc HTTP/1.1\r\n"),
         u"/?error=access_denied&state=abc"_s},
        {"site icon first", {request("GET /favicon.ico HTTP/1.1\r\n")}, request("GET /?code=1&state=s HTTP/1.1\r\n"),
         u"/?code=1&state=s"_s},
        {"hang-up first", {{{}, true}}, request("GET /?code=2 HTTP/1.1\r\n"), u"/?code=2"_s},
        {"one-word line first", {request("GET\r\n")}, request("GET /?code=3 HTTP/1.1\r\n"), u"/?code=3"_s},
        {"line in two packets", {}, {{"GET /?state=abc&co", "de=xyz HTTP/1.1\r\n" + kHeaders}},
         u"/?state=abc&code=xyz"_s},
        {"silent spare connection first", {{{}, false, true}}, request("GET /?code=4 HTTP/1.1\r\n"), u"/?code=4"_s},
        {"LF only", {}, request("GET /?code=5 HTTP/1.1\n", "Host: x\n\n"), u"/?code=5"_s},
        {"tabs and spaces", {}, request("  GET\t/?code=6 \t HTTP/1.1\r\n"), u"/?code=6"_s},
        {"5000 bytes of headers", {}, request("GET /?code=7 HTTP/1.1\r\n", "X-Pad: " + padding + "\r\n\r\n"),
         u"/?code=7"_s},
        {"request line past 4096 bytes", {}, request("GET /?code=" + padding + " HTTP/1.1\r\n"),
         u"/?code="_s + QString(4096 - 11, u'h')},
        {"invalid UTF-8", {}, request("GET /?code=\xff&state=\xc3\xa9 HTTP/1.1\r\n"), u"/?code=\uFFFD&state=\u00E9"_s},
    };
}

class Listener : public testing::TestWithParam<ListenerCase> {};

TEST_P(Listener, AnswersEveryRequestAndEmitsTheRedirectOnce)
{
    const ListenerCase &c = GetParam();
    Events events;
    const int port = listen(events);
    // Holds the silent connections open until the test ends, so the redirect has to get through
    // while they still wait.
    std::vector<std::unique_ptr<Client>> kept;
    for (const Visit &visit : c.before) {
        auto client = std::make_unique<Client>(port);
        ASSERT_TRUE(client->connected());
        if (visit.silent) {
            kept.push_back(std::move(client));
            continue;
        }
        // Leaving the loop body destroys the client, which closes its socket with nothing sent.
        if (visit.hangUp)
            continue;
        for (const QByteArray &chunk : visit.chunks)
            client->send(chunk);
        EXPECT_EQ(client->readToEnd(), kAnswer);
        // An event is emitted from another thread, so a wrong one gets 200 ms to appear before the
        // check.
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(events.now().empty()) << "no redirect yet";
    }
    Client redirect(port);
    ASSERT_TRUE(redirect.connected());
    for (std::size_t i = 0; i < c.redirect.chunks.size(); ++i) {
        // The pause makes it likely that the chunks arrive in separate reads, so the listener has
        // to join the halves of the line.
        if (i > 0)
            std::this_thread::sleep_for(300ms);
        redirect.send(c.redirect.chunks[i]);
    }
    EXPECT_EQ(redirect.readToEnd(), kAnswer);
    EXPECT_EQ(events.waitForFirst(10s), std::vector<QString>{c.event});
    // Gives a second event time to arrive; waitForFirst returned as soon as there was one.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(events.now().size(), 1U);
    EXPECT_TRUE(portRefuses(port)) << "the listener is closed once the redirect came";
}

// GoogleTest allows only letters, digits and underscores in these names, so "site icon first"
// becomes "site_icon_first". Labels must stay distinct after the change.
INSTANTIATE_TEST_SUITE_P(Requests, Listener, testing::ValuesIn(cases()), [](const auto &row) {
    std::string name;
    for (const char *c = row.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(ListenerDeadline, GivesTimeoutOnceAndClosesThePort)
{
    Events events;
    // Taken before the listener starts, so the time measured can only be longer than its own wait.
    // The check for at least 600 ms then proves that it did not give up early.
    const auto started = std::chrono::steady_clock::now();
    const int port = listen(events, {.deadline = 600ms});
    // A connection that never sends must not hold the responder past its deadline.
    Client silent(port);
    ASSERT_TRUE(silent.connected());
    Client favicon(port);
    favicon.send("GET /favicon.ico HTTP/1.1\r\n\r\n");
    // A request for something else is answered but does not end the wait, and the silent
    // connection does not block it.
    EXPECT_EQ(favicon.readToEnd(), kAnswer);
    EXPECT_EQ(events.waitForFirst(10s), std::vector<QString>{u"timeout"_s});
    EXPECT_GE(std::chrono::steady_clock::now() - started, 600ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(events.now().size(), 1U);
    EXPECT_TRUE(portRefuses(port));
}

TEST(ListenerDeadline, ASilentConnectionIsLetGoAfterItsReadTimeOut)
{
    Events events;
    // The deadline is far beyond the read time-out, so the page that the silent client gets comes
    // from the latter.
    const int port = listen(events, {.deadline = 20s, .readTimeout = 300ms});
    Client silent(port);
    ASSERT_TRUE(silent.connected());
    // Answered with the page once its time is up, the wait going on.
    EXPECT_EQ(silent.readToEnd(), kAnswer);
    // Giving up on one connection is no timeout of the sign-in itself; the listener goes on and
    // takes the redirect below.
    EXPECT_TRUE(events.now().empty());
    Client redirect(port);
    redirect.send("GET /?code=late HTTP/1.1\r\n\r\n");
    EXPECT_EQ(redirect.readToEnd(), kAnswer);
    EXPECT_EQ(events.waitForFirst(10s), std::vector<QString>{u"/?code=late"_s});
}

TEST(ListenerLifetime, TwoCallsListenSideBySide)
{
    Events first;
    Events second;
    const int one = listen(first);
    const int two = listen(second);
    EXPECT_NE(one, two);
    // The listeners are used in the opposite order to their opening, so neither may depend on the
    // other finishing first, and each must emit to its own receiver.
    Client toSecond(two);
    toSecond.send("GET /?code=b HTTP/1.1\r\n\r\n");
    EXPECT_EQ(toSecond.readToEnd(), kAnswer);
    Client toFirst(one);
    toFirst.send("GET /?code=a HTTP/1.1\r\n\r\n");
    EXPECT_EQ(toFirst.readToEnd(), kAnswer);
    EXPECT_EQ(first.waitForFirst(10s), std::vector<QString>{u"/?code=a"_s});
    EXPECT_EQ(second.waitForFirst(10s), std::vector<QString>{u"/?code=b"_s});
}

TEST(ListenerLifetime, AListenerThatCannotOpenFailsWithTheSystemsText)
{
    // No descriptor left: the socket itself cannot be made.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    // open() gives the lowest free number, so all the smaller ones are in use. With the limit set
    // to that number, say 5, only 0 to 4 are allowed and no new descriptor can be made.
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    Events events;
    const folio::CommandResult result = folio::oauth_listen(folio::HostRequest{}, events.emitter(), {.deadline = 200ms});
    ::setrlimit(RLIMIT_NOFILE, &old);
    // The old limit is already back at this point, since a failing check may itself need to open
    // files.
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), u"Too many open files (os error 24)"_s);
    // Twice the deadline: a responder started in spite of the failure would have emitted its
    // timeout by now.
    std::this_thread::sleep_for(400ms);
    EXPECT_TRUE(events.now().empty()) << "no responder, no event";
}

TEST(ListenerLifetime, ClosingTheAppEndsAWaitingResponderWithoutAnEvent)
{
    Events events;
    const int port = listen(events);
    Client silent(port);
    const auto started = std::chrono::steady_clock::now();
    // Must come back promptly although a client is connected and silent. The port is tested
    // straight after, so the listener has to be closed by the time this returns.
    folio::stopLoopbackResponders();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    EXPECT_TRUE(portRefuses(port));
    EXPECT_TRUE(events.now().empty());
}

} // namespace
