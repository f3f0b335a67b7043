#include "../tests/features/shell/shell_fixture.h"

#include "features/notes/note_editor.h"
#include "features/notes/note_preview.h"
#include "features/notes/note_screen.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <algorithm>

namespace {

using namespace tavrik;
using namespace std::chrono_literals;

constexpr qsizetype noteBytes = 1024 * 1024;

// A note of about a megabyte mixing what notes hold: headings, paragraphs over several lines, lists,
// checklists, links, code, tables and Arabic.
QString bigBody()
{
    const QStringList parts{
        QStringLiteral("## Section %1\n\n"),
        QStringLiteral("Plain paragraph %1 with a few words on it\nand a second line that keeps going for a "
                       "while, see https://example.org/page/%1 for details.\n\n"),
        QStringLiteral(
            "- [ ] open item %1\n- [x] done item %1\n- plain bullet with **bold** and ~~struck~~\n\n"),
        QStringLiteral("```\ncode line %1\nanother code line\n```\n\n"),
        QStringLiteral("| col | value |\n|---|---|\n| a | %1 |\n\n"),
        QStringLiteral("فقرة عربية رقم %1 تتحدث عن الملاحظات والمهام\n\n"),
    };
    QString body;
    body.reserve(noteBytes + 256);
    for (int i = 0; body.size() < noteBytes; ++i)
        body += parts[i % parts.size()].arg(i);
    return body;
}

struct BigNote {
    BigNote()
    {
        Providers& p = *shell.providers;
        repo::NewNote options;
        options.body = bigBody();
        bodySize = options.body.size();
        note = test::await(p.repositoryProvider.read().createNote(QStringLiteral("Big"), options));
        auto& provider = p.noteProvider(note.id);
        provider.value();
        test::waitUntil([&] { return provider.value().hasData(); }, 60000);
    }

    test::ShellFixture shell;
    db::Note note;
    qsizetype bodySize = 0;
};

BigNote& bigNote()
{
    static BigNote* note = new BigNote;
    return *note;
}

double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.empty() ? 0 : double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

// From making the page to its first blocks painted.
void BM_OpenToFirstPaint(benchmark::State& state)
{
    BigNote& big = bigNote();
    QWidget window;
    window.resize(900, 800);
    window.show();
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto screen = std::make_unique<ui::NoteScreen>(*big.shell.providers, big.note.id, false, &window);
        screen->resize(window.size());
        screen->show();
        ui::NotePreview* preview = screen->preview();
        test::waitUntil([&] { return preview->visualRect(preview->blocksModel()->index(0)).isValid(); },
                        60000);
        preview->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
        state.PauseTiming();
        screen.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = medianMs(times);
    state.counters["note_chars"] = double(big.bodySize);
}
BENCHMARK(BM_OpenToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(10);

// From a key press in the middle of the note to the editor repainted.
void BM_KeystrokeToRepaint(benchmark::State& state)
{
    BigNote& big = bigNote();
    QWidget window;
    window.resize(900, 800);
    window.show();
    ui::NoteScreen screen(*big.shell.providers, big.note.id, false, &window);
    screen.resize(window.size());
    screen.show();
    test::waitUntil([&] { return screen.showsNote(); }, 60000);
    // Editing starts by filling and laying out the editor's document, which reading the note skips.
    QElapsedTimer editStart;
    editStart.start();
    screen.editAt(big.bodySize / 2);
    big.shell.timers.advance(1ms);
    QApplication::processEvents();
    ui::NoteEditor* editor = screen.editor();
    editor->viewport()->repaint();
    state.counters["edit_start_ms"] = double(editStart.nsecsElapsed()) / 1e6;
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QApplication::sendEvent(editor, &release);
        editor->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
        state.PauseTiming();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = medianMs(times);
    // The autosave only restarted while typing; nothing was written.
    state.counters["autosave_pending"] = big.shell.timers.activeCount();
}
BENCHMARK(BM_KeystrokeToRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace
