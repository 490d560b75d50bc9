#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QStringView>

#include <expected>
#include <functional>
#include <variant>

class QWebEnginePage;

namespace folio {

/// One host command request as the dispatcher sees it: the shell has already
/// checked who sent it and reassembled a raw body from its chunks.
struct HostRequest {
    QString command;
    /// The JSON arguments, or the raw bytes of a body.
    std::variant<QJsonValue, QByteArray> body;
    /// Lower-case header names; values as sent, still percent-encoded.
    QHash<QString, QByteArray> headers;
    /// The calling page, for commands that act on the calling window.
    QWebEnginePage *page = nullptr;

    [[nodiscard]] bool hasRawBody() const { return std::holds_alternative<QByteArray>(body); }
};

/// A command's answer: a JSON value (null for nothing) or one error text.
using CommandResult = std::expected<QJsonValue, QString>;

/// Where a command's answer goes. Commands that answer later (their work ends
/// on a signal) keep it and call it once, from the main thread.
using CommandResponder = std::function<void(const CommandResult &)>;

/// Takes the named text argument `key`, or the dispatch layer's error text.
/// Commands take their arguments in their declared order and stop at the
/// first failure.
[[nodiscard]] std::expected<QString, QString> textArgument(const HostRequest &request, QStringView key);

} // namespace folio
