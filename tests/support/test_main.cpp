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
    return RUN_ALL_TESTS();
}
