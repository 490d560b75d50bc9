/*
 * Checks that the shell's three UTF-16 names keep their exact values, and that the manifest built
 * on its own thread carries the expected product, window, deep-link and updater settings.
 */
#include "shell/manifest.h"

#include <gtest/gtest.h>

// Notebooks live in the engine's storage of one origin and one profile:
// changing any of these would hide every notebook a user has written.
TEST(Manifest, AppOriginAndProfileNeverChange)
{
    EXPECT_EQ(QString::fromUtf16(folio::kAppScheme), QStringLiteral("quillhaven"));
    EXPECT_EQ(QString::fromUtf16(folio::kAppHost), QStringLiteral("app"));
    EXPECT_EQ(QString::fromUtf16(folio::kProfileName), QStringLiteral("folioverse"));
}

TEST(Manifest, BuildsOnItsOwnThreadWithTheWindowMain)
{
    const auto manifest = folio::buildContextOnThread();
    // Stops the test here on failure and prints the builder's error, because the checks below read
    // through the manifest and need it to hold a value.
    ASSERT_TRUE(manifest.has_value()) << qPrintable(manifest.error());
    EXPECT_EQ(manifest->productName, QStringLiteral("Quillhaven Folioverse"));
    EXPECT_EQ(manifest->version, QStringLiteral("1.0.9"));
    EXPECT_EQ(manifest->window.label, QStringLiteral("main"));
    EXPECT_EQ(manifest->window.page, QStringLiteral("index.html"));
    EXPECT_EQ(manifest->window.title, QStringLiteral("Quillhaven: Folioverse"));
    EXPECT_EQ(manifest->window.size, QSize(1360, 900));
    EXPECT_EQ(manifest->window.minimumSize, QSize(960, 640));
    EXPECT_EQ(manifest->deepLinkSchemes, QStringList{QStringLiteral("folioverse")});
    // Only the scheme and the end of the path are pinned; the host between them may change without
    // failing here.
    EXPECT_TRUE(manifest->updater.endpoint.startsWith(QStringLiteral("https://")));
    EXPECT_TRUE(manifest->updater.endpoint.endsWith(QStringLiteral("/quillhaven/latest.json")));
    EXPECT_EQ(manifest->updater.installMode, QStringLiteral("passive"));
}
