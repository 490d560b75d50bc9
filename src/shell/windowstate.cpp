/*
 * Keeps one window's geometry in a small JSON file and decides whether a remembered geometry still
 * suits the present screens. Reading passes from load to parse, where an unreadable file or an
 * implausible number ends in an empty optional. What parse accepts is only plausible: fittedTo
 * then compares it with the screens, cuts the size and asks isReachable about the result. Writing
 * goes the other way, from serialize to save.
 */
#include "shell/windowstate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cmath>

namespace folio {
namespace {

constexpr qint64 kMaxFileBytes = 64 * 1024;
constexpr int kMaxCoordinate = 1 << 20;
// A window counts as reachable when this much of it shows on one screen.
constexpr int kReachablePixels = 64;

// Both bounds are inclusive. A missing key gives an undefined value, which is not a double, so it
// is refused like a wrong type; 10.0 passes and 10.5 does not.
std::optional<int> integer(const QJsonObject &object, QStringView key, int min, int max)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // In range before it is converted: a number such as 1e300 has no integer.
    const double number = value.toDouble();
    if (!(number >= min && number <= max) || std::trunc(number) != number)
        return std::nullopt;
    return static_cast<int>(number);
}

} // namespace

std::optional<WindowState> WindowState::parse(const QByteArray &text, const QString &label)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    // A missing label or a non-object entry turns into an empty object here and is refused below,
    // where x is not found.
    const QJsonObject entry = document.object().value(label).toObject();
    const auto x = integer(entry, u"x", -kMaxCoordinate, kMaxCoordinate);
    const auto y = integer(entry, u"y", -kMaxCoordinate, kMaxCoordinate);
    const auto width = integer(entry, u"width", 1, kMaxCoordinate);
    const auto height = integer(entry, u"height", 1, kMaxCoordinate);
    const QJsonValue maximized = entry.value(u"maximized");
    if (!x || !y || !width || !height || !maximized.isBool())
        return std::nullopt;
    return WindowState{QRect(*x, *y, *width, *height), maximized.toBool()};
}

QByteArray WindowState::serialize(const QString &label) const
{
    const QJsonObject entry{
        {QStringLiteral("x"), geometry.x()},          {QStringLiteral("y"), geometry.y()},
        {QStringLiteral("width"), geometry.width()},  {QStringLiteral("height"), geometry.height()},
        {QStringLiteral("maximized"), maximized},
    };
    // The text holds this label alone, so saving replaces the whole file, entries of other labels
    // included.
    return QJsonDocument(QJsonObject{{label, entry}}).toJson(QJsonDocument::Indented);
}

bool WindowState::isReachable(const QList<QRect> &screens) const
{
    return std::ranges::any_of(screens, [this](const QRect &screen) {
        // Screens that miss the window give an empty intersection of width 0, below any threshold
        // for a window at least 1 wide. A window narrower than the threshold, say 40, must show
        // its full 40.
        const QRect shown = screen.intersected(geometry);
        return shown.width() >= std::min(kReachablePixels, geometry.width()) &&
               shown.height() >= std::min(kReachablePixels, geometry.height());
    });
}

std::optional<WindowState> WindowState::fittedTo(const QList<QRect> &screens, const QSize &minimum) const
{
    const auto shownArea = [this](const QRect &screen) {
        const QRect shown = screen.intersected(geometry);
        // Widened before multiplying: two sides of up to 1 << 20 overflow an int.
        return shown.isEmpty() ? 0 : qint64(shown.width()) * shown.height();
    };
    const auto screen = std::ranges::max_element(screens, {}, shownArea);
    // The end test comes first because an empty screen list has no element to measure.
    if (screen == screens.end() || shownArea(*screen) == 0)
        return std::nullopt;
    // A window far larger than its screen took the web engine down on every
    // start.
    const QSize size(std::max(std::min(geometry.width(), screen->width()), minimum.width()),
                     std::max(std::min(geometry.height(), screen->height()), minimum.height()));
    // Only the size changes, so a cut can pull the window off its screen: x -2000 and width 3000
    // show 1000 pixels on a 1920 wide screen, but cut to 1920 the window ends left of 0. Hence the
    // second test of reachability.
    const WindowState fitted{QRect(geometry.topLeft(), size), maximized};
    if (!fitted.isReachable(screens))
        return std::nullopt;
    return fitted;
}

std::optional<WindowState> WindowState::load(const QString &path, const QString &label)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return std::nullopt;
    return parse(file.read(kMaxFileBytes), label);
}

bool WindowState::save(const QString &path, const QString &label) const
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The result needs no test here: QSaveFile remembers a failed write and commit() then returns
    // false.
    file.write(serialize(label));
    return file.commit();
}

} // namespace folio
