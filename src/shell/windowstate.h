#pragma once

#include <QByteArray>
#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

namespace folio {

/// Size, position and maximized state of one window, kept in
/// `.window-state.json` of the config folder. Full screen is never kept.
struct WindowState {
    QRect geometry; ///< the normal (not maximized) geometry of the window's contents
    bool maximized = false;

    bool operator==(const WindowState &) const = default;

    /// The state of `label` in the file's text; empty when the text is not
    /// JSON or the entry is incomplete or implausible.
    [[nodiscard]] static std::optional<WindowState> parse(const QByteArray &text, const QString &label);
    [[nodiscard]] QByteArray serialize(const QString &label) const;

    /// Whether enough of the window lies on one of the screens to be reached.
    [[nodiscard]] bool isReachable(const QList<QRect> &screens) const;

    /// The state to restore on these screens (their available areas): the
    /// size cut to the screen that holds most of the window, but never under
    /// `minimum`; empty when the window would not be reachable.
    [[nodiscard]] std::optional<WindowState> fittedTo(const QList<QRect> &screens, const QSize &minimum) const;

    [[nodiscard]] static std::optional<WindowState> load(const QString &path, const QString &label);
    /// Atomic: the old file stays whole until the new one is complete.
    bool save(const QString &path, const QString &label) const;
};

} // namespace folio
