#pragma once

// Every window test class of one program builds into a single executable (one link instead of
// one per file); ctest runs it once per test file, `gui_<app>_tests <file name>`, so each class
// still gets a process, a QApplication and a settings folder of its own, and ctest -j2 runs
// classes side by side.
//
// This header is force-included before each test file. It includes QtTest first, so the
// QTEST_MAIN a test file ends with no longer writes a main(): it registers the class under the
// file's base name, and tests/gui/gui_test_main.cpp picks the class named on the command line.

#include <QtTest/qtest.h>

namespace guitest {

using RunFunction = int (*)(int argc, char** argv);

/// Registers the test class of `sourceFile` (its __FILE__); returns true so that a static
/// initialiser can call it.
bool registerTestClass(const char* sourceFile, RunFunction run);

} // namespace guitest

/// The body QTEST_MAIN would have put in main(), run with the command line left after the
/// file name; `...` sets up the application as QTEST_MAIN does or as a test needs.
#define GUI_TEST_RUNNER(TestObject, ...)                                                                               \
    static int guiTestRun(int argc, char** argv)                                                                       \
    {                                                                                                                  \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>();                                             \
        __VA_ARGS__                                                                                                    \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }                                                                                                                  \
    [[maybe_unused]] static const bool guiTestRegistered = ::guitest::registerTestClass(__FILE__, &guiTestRun);

#undef QTEST_MAIN
#undef QTEST_GUILESS_MAIN
#undef QTEST_APPLESS_MAIN
#define QTEST_MAIN(TestObject) GUI_TEST_RUNNER(TestObject, QTEST_MAIN_SETUP())
#define QTEST_GUILESS_MAIN(TestObject) GUI_TEST_RUNNER(TestObject, QTEST_QAPP_SETUP(QCoreApplication))
#define QTEST_APPLESS_MAIN(TestObject) GUI_TEST_RUNNER(TestObject)
