/*
 * Checks how a window's saved geometry survives the trip from JSON text to a usable position. The
 * cases follow that path: parsing an entry by key, deciding whether enough of the rectangle shows
 * on a screen, resizing it to that screen, and finally a round trip through a file. Screens are
 * passed in as plain rectangles, so the geometry cases don't depend on the monitors of the machine
 * running them. An unusable entry is expected to come back as an empty optional.
 */
#include "shell/windowstate.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using folio::WindowState;

const QString kMain = QStringLiteral("main");

TEST(WindowState, ReadsOnlyCompletePlausibleEntries)
{
    // Each rejected row spoils one thing, such as a missing field, a fraction or a number in
    // quotes. The widths 1e12 and 1e300 don't fit an int, and converting such a double directly is
    // undefined behaviour, so the range has to be checked first. A width of 1048576 is still
    // accepted here; cutting it down is left to fittedTo.
    const struct {
        const char *text;
        std::optional<WindowState> expected;
    } cases[] = {
        {R"({"main": {"x": 10, "y": -20, "width": 1000, "height": 700, "maximized": true}})",
         WindowState{QRect(10, -20, 1000, 700), true}},
        {R"({"main": {"x": 10, "y": 20, "width": 1000, "height": 700}})", std::nullopt},
        {R"({"main": {"x": 10, "y": 20, "width": 0, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": 1.5, "y": 20, "width": 900, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": "10", "y": 20, "width": 900, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": 10, "y": 20, "width": 1e12, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": 10, "y": 20, "width": 1e300, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": -1e300, "y": 20, "width": 900, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": 10, "y": 20, "width": 1048576, "height": 900, "maximized": false}})",
         WindowState{QRect(10, 20, 1048576, 900), false}},
        {R"({"other": {"x": 10, "y": 20, "width": 900, "height": 700, "maximized": false}})", std::nullopt},
        {R"({"main": {"x": 10, "y": 2)", std::nullopt},
        {"", std::nullopt},
        {"[1, 2]", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WindowState::parse(c.text, kMain), c.expected) << c.text;
}

TEST(WindowState, CountsAsReachableOnlyWhenEnoughOfItShowsOnAScreen)
{
    const QList<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    // The extra parentheses keep the preprocessor from splitting the macro argument at the commas
    // inside the braces.
    EXPECT_TRUE((WindowState{QRect(100, 100, 1000, 700), false}.isReachable(screens)));
    EXPECT_TRUE((WindowState{QRect(2000, 500, 1000, 700), false}.isReachable(screens)));
    EXPECT_FALSE((WindowState{QRect(5000, 100, 1000, 700), false}.isReachable(screens)));
    // Spans x from -990 to 9, so a strip 10 pixels wide is on screen, which is too little to
    // count.
    EXPECT_FALSE((WindowState{QRect(-990, 100, 1000, 700), false}.isReachable(screens)));
    EXPECT_FALSE((WindowState{QRect(100, 100, 1000, 700), false}.isReachable({})));
}

TEST(WindowState, FitsTheSizeToTheScreenItLandsOn)
{
    const QList<QRect> screens{QRect(0, 0, 1600, 1000), QRect(1600, 0, 1280, 1024)};
    const QSize minimum(960, 640);
    // An oversized window shrinks to its screen and a small one grows to the minimum, while the
    // top left corner stays where it was saved. The last row covers both screens at first, ending
    // at x 8575, but 1600 wide from -1040000 it reaches neither.
    const struct {
        QRect saved;
        std::optional<QRect> fitted;
    } cases[] = {
        {QRect(100, 100, 1000, 700), QRect(100, 100, 1000, 700)},
        {QRect(0, 0, 1048576, 900), QRect(0, 0, 1600, 900)},
        {QRect(0, 0, 16384, 16384), QRect(0, 0, 1600, 1000)},
        // Most of it lies on the second screen, which is the one it takes.
        {QRect(1500, 0, 3000, 900), QRect(1500, 0, 1280, 900)},
        {QRect(2000, 100, 5000, 5000), QRect(2000, 100, 1280, 1024)},
        {QRect(100, 100, 400, 300), QRect(100, 100, 960, 640)},
        {QRect(5000, 100, 1000, 700), std::nullopt},
        // Cut down to the screen's width, it would lie off every screen.
        {QRect(-1040000, 0, 1048576, 900), std::nullopt},
    };
    for (const auto &c : cases) {
        // The maximized flag must pass through unchanged and have no effect on the fitted
        // rectangle.
        for (const bool maximized : {false, true}) {
            const auto fitted = WindowState{c.saved, maximized}.fittedTo(screens, minimum);
            const auto expected = c.fitted ? std::optional(WindowState{*c.fitted, maximized}) : std::nullopt;
            EXPECT_EQ(fitted, expected) << c.saved.x() << ',' << c.saved.y() << ' ' << c.saved.width() << 'x'
                                        << c.saved.height();
        }
    }
    EXPECT_EQ((WindowState{QRect(0, 0, 1000, 700), false}.fittedTo({}, minimum)), std::nullopt);
}

TEST(WindowState, SavesAndLoadsBack)
{
    QTemporaryDir dir;
    // The config/app folders don't exist in the fresh temporary directory, so save has to create
    // them.
    const QString path = dir.filePath(QStringLiteral("config/app/.window-state.json"));
    const WindowState state{QRect(30, 40, 1200, 800), true};
    ASSERT_TRUE(state.save(path, kMain));
    EXPECT_EQ(WindowState::load(path, kMain), state);
    EXPECT_EQ(WindowState::load(dir.filePath(QStringLiteral("missing.json")), kMain), std::nullopt);
}

} // namespace
