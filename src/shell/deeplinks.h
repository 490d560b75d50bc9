#pragma once

#include <QStringList>

#include <optional>

namespace folio {

class HostEvents;

/// The deep-link facility: the current links (the start-up links, replaced
/// by each forwarded second launch) and the new-URL event.
class DeepLinks final {
public:
    explicit DeepLinks(QStringList schemes);

    /// The one link of a command line: exactly one argument after the program
    /// path, and it is a URL of one of the schemes.
    [[nodiscard]] static std::optional<QString> linkFromArguments(const QStringList &arguments,
                                                                  const QStringList &schemes);

    /// First launch: the command line sets the start-up links, if it holds one.
    void setFromStartup(const QStringList &arguments);

    /// Second launch: a link becomes the current links and goes to the page
    /// as the new-URL event. Answers whether there was one.
    bool handleSecondLaunch(const QStringList &arguments, HostEvents &events);

    [[nodiscard]] const std::optional<QStringList> &current() const { return m_current; }

private:
    QStringList m_schemes;
    std::optional<QStringList> m_current;
};

} // namespace folio
