#include <QCoreApplication>

#include <benchmark/benchmark.h>

// The store and the client post their results to an event loop, so every benchmark runs inside one.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
