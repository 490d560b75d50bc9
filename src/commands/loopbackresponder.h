#pragma once

#include "base/filedescriptor.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <functional>

namespace folio {

/// Hands the sign-in answer on: the request target of the redirect, or
/// "timeout". Called once, from the responder's own thread.
using SignInEmitter = std::function<void(const QString &payload)>;

struct LoopbackTimings {
    /// How long the responder waits for the redirect.
    std::chrono::milliseconds deadline{300'000};
    /// How long one connection may take to send its request line.
    std::chrono::milliseconds readTimeout{10'000};
};

/// The fixed answer to every request: status line, headers and the page.
[[nodiscard]] const QByteArray &loopbackAnswer();

/// The request target of a request's first line: its second white-space
/// separated piece, or empty.
[[nodiscard]] QString requestTarget(const QByteArray &request);

/// Starts a thread that owns `listener` (bound, listening, non-blocking),
/// answers every connection with loopbackAnswer() and emits the first target
/// holding "code=" or "error=", or "timeout" at the deadline; then closes the
/// listener. Throws std::system_error, with the listener closed, when the
/// thread cannot start.
void startLoopbackResponder(FileDescriptor listener, SignInEmitter emit, LoopbackTimings timings = {});

/// Ends every responder still waiting, without an event, and waits for their
/// threads. The app calls it while closing.
void stopLoopbackResponders();

} // namespace folio
