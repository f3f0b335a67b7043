#include "../tests/features/shell/shell_fixture.h"

#include "core/direction/text_direction.h"
#include "features/home/note_card.h"
#include "features/notes/note_preview.h"
#include "features/updates/update_banner.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QPromise>
#include <QPushButton>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include "support/bench_percentiles.h"

// How long the views that cut a megabyte of synced text take to show it: the tests check what is laid
// out, these the time it takes.
namespace {

using tavrik::bench::percentileMs;
using tavrik::bench::reportPercentiles;

using namespace tavrik;

const QString megabyteOfText = QStringLiteral("Paragraph & <b>more</b> ").repeated(4 * 1024 * 1024 / 24);

// A title of two lines at most, as the floating panel's rows and the share screen's choices show one.
void BM_TitleOfAMegabyteCutToTwoLines(benchmark::State& state)
{
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ui::BidiText title;
        title.resize(300, 60);
        title.setMaxLines(2);
        title.setText(megabyteOfText);
        title.show();
        title.repaint();
        times.push_back(timer.nsecsElapsed());
    }
    reportPercentiles(state, "a megabyte title cut to two lines and painted", times);
}
BENCHMARK(BM_TitleOfAMegabyteCutToTwoLines)->Unit(benchmark::kMillisecond)->Iterations(20);

// The update banner given a megabyte of notes, then laid out at every step of the download.
void BM_UpdateBannerWithAMegabyteOfNotes(benchmark::State& state)
{
    std::vector<qint64> times;
    for (auto _ : state) {
        QPromise<std::optional<update::AppUpdate>> check;
        check.start();
        update::ProgressCallback progress;
        QPromise<void> installation;
        installation.start();
        QWidget host;
        auto* banner = new ui::UpdateBanner(
            check.future(),
            [&](const update::AppUpdate&, update::ProgressCallback onProgress) {
                progress = std::move(onProgress);
                return installation.future();
            },
            false, &host);
        host.resize(400, 160);
        host.show();
        update::AppUpdate record;
        record.version = QStringLiteral("2.0");
        record.build = 2;
        record.notes = megabyteOfText;
        QElapsedTimer timer;
        timer.start();
        check.addResult(std::optional<update::AppUpdate>(record));
        check.finish();
        test::drainEvents();
        if (auto* install = banner->findChild<QPushButton*>(QStringLiteral("textButton")))
            install->click();
        for (int step = 1; step <= 10 && progress; ++step)
            progress(step / 10.0);
        test::drainEvents();
        times.push_back(timer.nsecsElapsed());
        installation.finish();
    }
    reportPercentiles(state, "update banner with a megabyte of notes through a download", times);
}
BENCHMARK(BM_UpdateBannerWithAMegabyteOfNotes)->Unit(benchmark::kMillisecond)->Iterations(10);

// A note card on the lists section given a megabyte body before it has a width.
void BM_NoteCardWithAMegabyteBody(benchmark::State& state)
{
    test::ShellFixture shell;
    std::vector<qint64> times;
    for (auto _ : state) {
        ui::HomeCard card;
        card.updatedAt = QDateTime::currentDateTime();
        db::Note note;
        note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        note.createdAt = note.updatedAt = card.updatedAt;
        note.title = QStringLiteral("n");
        note.body = megabyteOfText;
        card.note = note;
        QElapsedTimer timer;
        timer.start();
        ui::NoteCard shown(*shell.appServices);
        shown.setCard(card);
        shown.resize(320, 200);
        shown.show();
        shown.repaint();
        times.push_back(timer.nsecsElapsed());
    }
    reportPercentiles(state, "note card with a megabyte body painted", times);
}
BENCHMARK(BM_NoteCardWithAMegabyteBody)->Unit(benchmark::kMillisecond)->Iterations(10);

// The reading view of a note whose megabyte is one paragraph, to its first blocks painted.
void BM_ReadingViewOfAMegabyteParagraph(benchmark::State& state)
{
    const QString body = QStringLiteral("word ").repeated(1024 * 1024);
    std::vector<qint64> times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        ui::NotePreview preview;
        preview.resize(600, 800);
        preview.setText(body, QStringLiteral("Empty note"), QString());
        preview.show();
        preview.viewport()->repaint();
        times.push_back(timer.nsecsElapsed());
    }
    reportPercentiles(state, "reading view of a megabyte paragraph to its first blocks painted", times);
}
BENCHMARK(BM_ReadingViewOfAMegabyteParagraph)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
