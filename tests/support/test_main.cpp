// The one main of every test binary: a pinned locale and style, so results never depend on the machine.
#include <gtest/gtest.h>

#ifdef TAVRIK_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <QLocale>
#include <QStandardPaths>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

// ctest ends a hung test at its time-out without a word of where it stood; shortly before that, the
// stacks of every thread are printed, so that a hang on a machine nobody can log in to can be read.
void reportAHangAfter(std::chrono::seconds limit)
{
    std::thread([limit] {
        std::this_thread::sleep_for(limit);
        std::fprintf(stderr, "\nStill running after %lld s; the stacks of every thread:\n",
                     static_cast<long long>(limit.count()));
        const std::string gdb = "gdb -p " + std::to_string(getpid()) +
                                " -batch -nx -ex 'set pagination off' -ex 'thread apply all bt' 1>&2";
        if (std::system(gdb.c_str()) != 0)
            std::fprintf(stderr, "(gdb could not read them)\n");
        std::abort();
    }).detach();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "en_US.UTF-8");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_STYLE_OVERRIDE", "Fusion");
    TestApplication app(argc, argv);
    TestApplication::setOrganizationName(QStringLiteral("TavrikTests"));
    TestApplication::setApplicationName(QStringLiteral("TavrikTests"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QStandardPaths::setTestModeEnabled(true);
    testing::InitGoogleTest(&argc, argv);
    reportAHangAfter(std::chrono::seconds(270));
    return RUN_ALL_TESTS();
}
