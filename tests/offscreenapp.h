#pragma once

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

/// A test suite whose tests need widgets: one QApplication on the offscreen
/// platform, for the suite's lifetime.
class OffscreenAppTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "folio_host_tests";
        static char *argv[] = {name, nullptr};
        if (!QApplication::instance())
            s_app = std::make_unique<QApplication>(argc, argv);
    }

    // Gone before static destruction, which is too late for Qt.
    static void TearDownTestSuite() { s_app.reset(); }

    static inline std::unique_ptr<QApplication> s_app;
};
