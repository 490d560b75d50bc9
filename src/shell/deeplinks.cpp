/*
 * Keeps the latest deep link found on a command line, applying one check to both the start-up
 * arguments and those of later launches.
 */
#include "shell/deeplinks.h"

#include "bridge/bridgenames.h"
#include "shell/hostevents.h"

#include <QJsonArray>
#include <QUrl>

namespace folio {

DeepLinks::DeepLinks(QStringList schemes) : m_schemes(std::move(schemes)) {}

std::optional<QString> DeepLinks::linkFromArguments(const QStringList &arguments, const QStringList &schemes)
{
    if (arguments.size() != 2)
        return std::nullopt;
    const QString &argument = arguments.at(1);
    const QUrl url(argument, QUrl::StrictMode);
    // The scheme is lowered before the comparison, so the list must hold lower-case names.
    if (!url.isValid() || url.scheme().isEmpty() || !schemes.contains(url.scheme().toLower()))
        return std::nullopt;
    return argument;
}

void DeepLinks::setFromStartup(const QStringList &arguments)
{
    if (const auto link = linkFromArguments(arguments, m_schemes))
        m_current = QStringList{*link};
}

bool DeepLinks::handleSecondLaunch(const QStringList &arguments, HostEvents &events)
{
    const auto link = linkFromArguments(arguments, m_schemes);
    if (!link)
        return false;
    // Stored before the event goes out, so a listener that reads current() already sees this link.
    // A launch without one keeps the earlier links.
    m_current = QStringList{*link};
    events.emitEvent(bridge::kNewUrlEvent.toString(), QJsonArray{*link});
    return true;
}

} // namespace folio
