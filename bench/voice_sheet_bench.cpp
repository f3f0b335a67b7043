/*
 * Measures how long a user waits for the voice sheet to appear over a window that is already
 * shown. Each round opens the sheet, puts an event filter on it, turns the event loop until a
 * paint event passes, then closes the sheet with the benchmark's timer paused. The median comes
 * from the rounds' own timers, which are read before the closing starts.
 */
#include "../tests/features/shell/shell_fixture.h"

#include "features/shared/bottom_sheet.h"
#include "features/voice/voice_sheet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

using namespace tavrik;

// Notes the first paint of the widget it watches.
class PaintWatch final : public QObject {
public:
    bool painted = false;

protected:
    // The filter sees the event before the sheet handles it, and handing on the base class's
    // answer, false, lets the sheet still paint.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.empty() ? 0 : double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

// From the call that opens the empty voice sheet to the sheet's first paint.
void BM_VoiceSheetOpenToFirstPaint(benchmark::State& state)
{
    // Made on the first run and never deleted, so a repeated run of the benchmark finds the same
    // services.
    static test::ShellFixture* shell = new test::ShellFixture;
    const db::TaskList list =
        test::await(shell->appServices->repositoryProvider.read().createList("Errands"));
    QWidget window;
    window.resize(900, 700);
    window.show();
    // Lets the window handle its own showing first, so that work is less likely to land in the
    // first round.
    QApplication::processEvents();
    std::vector<qint64> times;
    for (auto _ : state) {
        PaintWatch watch;
        QElapsedTimer timer;
        timer.start();
        ui::showVoiceSheet(&window, *shell->appServices, ui::VoiceTarget::forList(list.id));
        ui::VoiceSheet* sheet = ui::openVoiceSheet(&window);
        sheet->installEventFilter(&watch);
        test::waitUntil([&] { return watch.painted; }, 10000);
        times.push_back(timer.nsecsElapsed());
        state.PauseTiming();
        sheet->removeEventFilter(&watch);
        ui::BottomSheet::openOver(&window)->closeSheet();
        // The next round may start only when the old sheet is gone, or openVoiceSheet() could find
        // the one still closing.
        test::waitUntil([&] { return ui::BottomSheet::openOver(&window) == nullptr; });
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = medianMs(times);
}
BENCHMARK(BM_VoiceSheetOpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
