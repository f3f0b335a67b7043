#ifdef TAVRIK_BENCH_GUI
#include <QApplication>
#include <QFile>
#include <QStyleFactory>
#include <QTemporaryFile>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

#include <benchmark/benchmark.h>

#ifdef TAVRIK_BENCH_GUI
namespace {

// The offscreen platform's own screen is 800 by 600, where the main window opens narrower than on a
// desktop and its tabs show one pane: the benchmarks give it a desktop's screen. The file must outlive
// the application's start.
void useDesktopScreen(QTemporaryFile& config)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || !config.open())
        return;
    config.write(R"({"screens": [{"name": "desktop", "x": 0, "y": 0, "width": 1920, "height": 1080,)"
                 R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    config.flush();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config.fileName()));
}

} // namespace
#endif

// The store and the client post their results to an event loop, so every benchmark runs inside one.
// Benchmarks of windows get the application's style, and the offscreen platform with a desktop's screen
// when no display is given.
int main(int argc, char** argv)
{
#ifdef TAVRIK_BENCH_GUI
    QTemporaryFile screenConfig;
    useDesktopScreen(screenConfig);
#endif
    BenchApplication app(argc, argv);
#ifdef TAVRIK_BENCH_GUI
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
#endif
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
