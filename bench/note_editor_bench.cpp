#include "../tests/features/shell/shell_fixture.h"

#include "features/home/card_header.h"
#include "features/home/note_card.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_preview.h"
#include "features/notes/note_screen.h"
#include "features/shared/master_detail.h"
#include "l10n/gen/app_localizations.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTest>

#include <algorithm>

namespace {

using namespace tavrik;
using namespace std::chrono_literals;

constexpr qsizetype noteBytes = 1024 * 1024;

// A note of about a megabyte mixing what notes hold: headings, paragraphs over several lines, lists,
// checklists, links, code, tables and Arabic.
QString manyBlocksBody()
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

// A megabyte without a blank line or a line end: one paragraph of words, with a link now and then.
QString oneParagraphBody()
{
    QString body;
    body.reserve(noteBytes + 256);
    for (int i = 0; body.size() < noteBytes; ++i)
        body += i % 50 == 0 ? QStringLiteral("see https://example.org/%1 ").arg(i)
                            : QStringLiteral("word%1 with **some** text ").arg(i);
    return body;
}

enum Shape { manyBlocks, oneParagraph };

QString bodyOf(Shape shape)
{
    return shape == oneParagraph ? oneParagraphBody() : manyBlocksBody();
}

struct Store {
    test::ShellFixture shell;

    // A new note each time, so that its row is read from the store after the click.
    db::Note create(const QString& body)
    {
        repo::NewNote options;
        options.body = body;
        return test::await(
            shell.appServices->repositoryProvider.read().createNote(QStringLiteral("Big"), options));
    }
};

Store& store()
{
    static Store* made = new Store;
    return *made;
}

double medianMs(std::vector<qint64> nanoseconds)
{
    std::sort(nanoseconds.begin(), nanoseconds.end());
    return nanoseconds.empty() ? 0 : double(nanoseconds[nanoseconds.size() / 2]) / 1e6;
}

// The note's card beside an empty detail pane, as the lists screen shows it.
struct NoteCardBesidePane {
    explicit NoteCardBesidePane(Providers& appServices)
        : card(new ui::NoteCard(appServices))
        , panes(
              card,
              {QStringLiteral(":/assets/empty_lists.svg"),
               [](const AppLocalizations& l) { return l.detailSelectListOrNote(); }},
              [&appServices](const ui::DetailTarget& target) {
                  return new ui::NoteScreen(appServices, target.id, true);
              },
              appServices.localizationProvider.read(), appServices.settings)
    {
        panes.resize(1280, 800);
        panes.show();
    }

    ui::NoteCard* card;
    ui::MasterDetailLayout panes;
};

// From the click on the note's card (the note's row not read by its page yet) to its first blocks painted
// in the detail pane.
void BM_OpenToFirstPaint(benchmark::State& state)
{
    const auto shape = Shape(state.range(0));
    const QString body = bodyOf(shape);
    Store& big = store();
    NoteCardBesidePane window(*big.shell.appServices);
    std::vector<qint64> times;
    for (auto _ : state) {
        state.PauseTiming();
        ui::HomeCard card;
        card.note = big.create(body);
        card.updatedAt = card.note->updatedAt;
        window.card->setCard(card);
        QApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        QTest::mouseClick(window.card->header(), Qt::LeftButton);
        auto* screen = qobject_cast<ui::NoteScreen*>(window.panes.currentPage());
        if (!screen) {
            state.SkipWithError("the note did not open");
            break;
        }
        ui::NotePreview* preview = screen->preview();
        // The page has rows before the note is read ("Empty note" and the hint): wait for its blocks.
        test::waitUntil(
            [&] {
                return !preview->blocksModel()->blocks().isEmpty() &&
                       preview->visualRect(preview->blocksModel()->index(0)).isValid();
            },
            60000);
        preview->viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
        state.PauseTiming();
        window.panes.close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["p50_ms"] = medianMs(times);
    state.counters["note_chars"] = double(body.size());
}
BENCHMARK(BM_OpenToFirstPaint)
    ->ArgName("one_paragraph")
    ->Arg(manyBlocks)
    ->Arg(oneParagraph)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// From a key press in the middle of the note to the editor repainted.
void BM_KeystrokeToRepaint(benchmark::State& state)
{
    const auto shape = Shape(state.range(0));
    const QString body = bodyOf(shape);
    Store& big = store();
    const db::Note note = big.create(body);
    QWidget window;
    window.resize(900, 800);
    window.show();
    ui::NoteScreen screen(*big.shell.appServices, note.id, false, &window);
    screen.resize(window.size());
    screen.show();
    test::waitUntil([&] { return screen.showsNote(); }, 60000);
    // Editing starts by filling and laying out the editor's document, which reading the note skips.
    QElapsedTimer editStart;
    editStart.start();
    screen.editAt(body.size() / 2);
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
BENCHMARK(BM_KeystrokeToRepaint)
    ->ArgName("one_paragraph")
    ->Arg(manyBlocks)
    ->Arg(oneParagraph)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30);

} // namespace
