#ifdef TAVRIK_BENCH_GUI
#include <QApplication>
#include <QStyleFactory>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

#include <benchmark/benchmark.h>

// The store and the client post their results to an event loop, so every benchmark runs inside one.
// Benchmarks of windows get the application's style, and the offscreen platform when no display is
// given.
int main(int argc, char** argv)
{
#ifdef TAVRIK_BENCH_GUI
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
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
