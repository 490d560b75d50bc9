#include "commands/loopbackresponder.h"

#include <QStringView>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace folio {

using namespace Qt::Literals::StringLiterals;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The request line is all we look at; longer requests are cut here.
constexpr qsizetype kRequestLimit = 4096;
// Browsers open spare connections that stay silent; a few may wait at once
// without holding up the one that carries the redirect.
constexpr std::size_t kMaxConnections = 16;
constexpr milliseconds kPollInterval{100};

QByteArray buildAnswer()
{
    const QByteArray page =
        "<html><body style=\"font-family:sans-serif;text-align:center;margin-top:20vh\">"
        "<h2>Return to Quillhaven: Folioverse</h2>"
        "<p>You can close this tab. The app will tell you if Google Drive is connected.</p>"
        "</body></html>";
    return "HTTP/1.1 200 OK\r\n"
           "Content-Type: text/html; charset=utf-8\r\n"
           "Cache-Control: no-store\r\n"
           "Content-Length: "
           + QByteArray::number(page.size())
           + "\r\n"
             "Connection: close\r\n"
             "\r\n"
           + page;
}

struct Connection {
    FileDescriptor socket;
    QByteArray received;
    Clock::time_point giveUpAt;
    bool finished = false;
};

bool holdsRequestLine(const QByteArray &received)
{
    return received.contains('\n') || received.size() >= kRequestLimit;
}

// Reads what has arrived; marks the connection finished at the end of the
// request line, at the size limit, at the peer's end or on a read failure.
void readAvailable(Connection &connection)
{
    char buffer[kRequestLimit];
    while (!connection.finished) {
        const auto room = static_cast<std::size_t>(kRequestLimit - connection.received.size());
        const ssize_t n = ::recv(connection.socket.get(), buffer, room, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            connection.finished = true;
            return;
        }
        connection.received.append(buffer, n);
        connection.finished = holdsRequestLine(connection.received);
    }
}

void writeAnswer(int socket)
{
    const QByteArray &answer = loopbackAnswer();
    qsizetype sent = 0;
    while (sent < answer.size()) {
        const ssize_t n =
            ::send(socket, answer.constData() + sent, static_cast<std::size_t>(answer.size() - sent), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd writable{socket, POLLOUT, 0};
                if (::poll(&writable, 1, 1000) > 0)
                    continue;
            }
            return; // A failed write is ignored: the target still counts.
        }
        sent += n;
    }
    // Closing with unread request bytes would reset the connection and could
    // take the page with it; say we are done and take what has arrived.
    ::shutdown(socket, SHUT_WR);
    char discard[kRequestLimit];
    for (int round = 0; round < 16 && ::recv(socket, discard, sizeof discard, MSG_DONTWAIT) > 0; ++round) {
    }
}

void acceptWaiting(int listener, std::vector<Connection> &connections, milliseconds readTimeout)
{
    while (connections.size() < kMaxConnections) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0)
            return; // Nothing waiting, or a failure: both wait for the next round.
        connections.push_back({FileDescriptor(socket), {}, Clock::now() + readTimeout});
    }
}

milliseconds untilNext(Clock::time_point now, Clock::time_point deadline, const std::vector<Connection> &connections)
{
    Clock::time_point next = std::min(deadline, now + kPollInterval);
    for (const Connection &connection : connections)
        next = std::min(next, connection.giveUpAt);
    return std::max(milliseconds(0), std::chrono::ceil<milliseconds>(next - now));
}

void respond(const std::stop_token &stop, const FileDescriptor &listener, const SignInEmitter &emit,
             LoopbackTimings timings)
{
    const Clock::time_point deadline = Clock::now() + timings.deadline;
    std::vector<Connection> connections;
    while (!stop.stop_requested()) {
        Clock::time_point now = Clock::now();
        if (now >= deadline) {
            emit(u"timeout"_s);
            return;
        }
        std::vector<pollfd> watched;
        for (const Connection &connection : connections)
            watched.push_back({connection.socket.get(), POLLIN, 0});
        const bool accepting = connections.size() < kMaxConnections;
        if (accepting)
            watched.push_back({listener.get(), POLLIN, 0});
        const int ready = ::poll(watched.data(), watched.size(), static_cast<int>(untilNext(now, deadline, connections).count()));
        if (ready > 0) {
            for (std::size_t i = 0; i < connections.size(); ++i) {
                if (watched[i].revents != 0)
                    readAvailable(connections[i]);
            }
            if (accepting && watched.back().revents != 0)
                acceptWaiting(listener.get(), connections, timings.readTimeout);
        }
        now = Clock::now();
        // In the order they came: the first redirect wins.
        for (auto it = connections.begin(); it != connections.end();) {
            if (!it->finished && now < it->giveUpAt) {
                ++it;
                continue;
            }
            writeAnswer(it->socket.get());
            const QString target = requestTarget(it->received);
            it = connections.erase(it);
            if (target.contains(u"code="_s) || target.contains(u"error="_s)) {
                emit(target);
                return;
            }
        }
    }
}

// Every responder thread, so that closing the app can end them. A finished
// thread is joined when the next one starts.
class Responders final {
public:
    ~Responders() { stopAll(); }

    void start(FileDescriptor listener, SignInEmitter emit, LoopbackTimings timings)
    {
        const std::lock_guard lock(m_mutex);
        std::erase_if(m_running, [](const Running &running) { return running.done->load(); });
        auto done = std::make_shared<std::atomic_bool>(false);
        // Throws with the listener still inside the lambda, which closes it.
        std::jthread thread(
            [listener = std::move(listener), emit = std::move(emit), timings, done](const std::stop_token &stop) {
                respond(stop, listener, emit, timings);
                done->store(true);
            });
        m_running.push_back({std::move(done), std::move(thread)});
    }

    void stopAll()
    {
        std::list<Running> running;
        {
            const std::lock_guard lock(m_mutex);
            running.swap(m_running);
        }
        for (Running &each : running)
            each.thread.request_stop();
        running.clear(); // joins
    }

private:
    struct Running {
        std::shared_ptr<std::atomic_bool> done;
        std::jthread thread;
    };
    std::mutex m_mutex;
    std::list<Running> m_running;
};

Responders &responders()
{
    static Responders instance;
    return instance;
}

} // namespace

const QByteArray &loopbackAnswer()
{
    static const QByteArray answer = buildAnswer();
    return answer;
}

QString requestTarget(const QByteArray &request)
{
    // Invalid UTF-8 becomes U+FFFD, as a lossy decoder does.
    const QString text = QString::fromUtf8(request);
    QStringView line(text);
    const qsizetype end = line.indexOf(u'\n');
    if (end >= 0) {
        line = line.left(end);
        if (line.endsWith(u'\r'))
            line.chop(1);
    }
    int piece = 0;
    qsizetype i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i].isSpace())
            ++i;
        const qsizetype start = i;
        while (i < line.size() && !line[i].isSpace())
            ++i;
        if (i > start && ++piece == 2)
            return line.sliced(start, i - start).toString();
    }
    return {};
}

void startLoopbackResponder(FileDescriptor listener, SignInEmitter emit, LoopbackTimings timings)
{
    responders().start(std::move(listener), std::move(emit), timings);
}

void stopLoopbackResponders()
{
    responders().stopAll();
}

} // namespace folio
