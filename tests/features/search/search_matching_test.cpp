/*
 * Checks search on records built in memory, with no window or database. Records go into a
 * SearchCorpus, findInCorpus runs a folded query with filters over it, and the positions it
 * returns are turned back into titles so that expected results read as text. One test goes through
 * a table of queries and filters, and another compares a corpus built from a previous one with a
 * corpus built afresh from the same records. The last covers cutting text for display.
 */
#include "features/search/search_index.h"
#include "features/shared/text_snippet.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// A higher number is a later day, and results put the latest change first, so these numbers decide
// the expected order.
QDateTime day(int d)
{
    return QDateTime(QDate(2026, 12, d), QTime(9, 0));
}

// The id is copied from the title before the title is moved away; swapping the two lines would
// leave the id empty or unspecified. Titles thus serve as ids and must differ within one corpus
// unless the caller sets other ids.
db::Task makeTask(QString title, int updated, std::function<void(db::Task&)> edit = {})
{
    db::Task task;
    task.id = title;
    task.title = std::move(title);
    task.updatedAt = day(updated);
    task.listId = QStringLiteral("L1");
    if (edit)
        edit(task);
    return task;
}

db::Note makeNote(QString title, QString body, int updated)
{
    db::Note note;
    note.id = title;
    note.title = std::move(title);
    note.body = std::move(body);
    note.updatedAt = day(updated);
    return note;
}

db::Project makeProject(QString name, QString status, int updated, QString description = {})
{
    db::Project project;
    project.id = name;
    project.name = std::move(name);
    project.status = std::move(status);
    project.description = std::move(description);
    project.updatedAt = day(updated);
    return project;
}

// Records are deliberately not given in order of change, so a missing sort shows up. "Gone" has
// the latest day, 9, and is deleted: if deleted tasks were let through, it would head the tasks of
// the empty query.
std::shared_ptr<const SearchCorpus> corpus()
{
    return std::make_shared<const SearchCorpus>(
        std::vector<db::Task>{
            makeTask(QStringLiteral("Weekly REPORT"), 3),
            makeTask(QStringLiteral("Call Mona"), 5,
                     [](db::Task& t) {
                         t.type = QStringLiteral("voice");
                         t.transcript = QStringLiteral("ask about the invoice");
                         t.priority = 3;
                     }),
            makeTask(QStringLiteral("Buy milk"), 4,
                     [](db::Task& t) {
                         t.done = true;
                         t.listId = QStringLiteral("L2");
                         t.tagIds = QStringLiteral(R"(["tag-home","tag-x"])");
                     }),
            makeTask(QStringLiteral("Gone"), 9, [](db::Task& t) { t.deletedAt = day(9); }),
            makeTask(QStringLiteral("Été à Paris"), 1),
        },
        std::vector<db::Note>{
            makeNote(QStringLiteral("Ideas"), QStringLiteral("the quarterly report draft"), 2),
            makeNote(QStringLiteral("ملاحظات الاجتماع"), QStringLiteral("تقرير"), 6),
        },
        std::vector<db::Project>{
            makeProject(QStringLiteral("Website"), QStringLiteral("ongoing"), 7,
                        QStringLiteral("New landing page")),
            makeProject(QStringLiteral("Launch"), QStringLiteral("paused"), 8),
            makeProject(QStringLiteral("Archive move"), QStringLiteral("completed"), 2),
        });
}

// The defaulted comparison goes through the three lists element by element, so the order of titles
// counts as well as which ones are found.
struct Found {
    QStringList tasks, notes, projects;
    bool operator==(const Found&) const = default;
};

// googletest finds this function by argument-dependent lookup, so it has to stay in the namespace
// of Found. It makes a failed comparison print titles.
void PrintTo(const Found& found, std::ostream* os)
{
    *os << "tasks [" << found.tasks.join(", ").toStdString() << "] notes ["
        << found.notes.join(", ").toStdString() << "] projects [" << found.projects.join(", ").toStdString()
        << "]";
}

Found find(const QString& input, const SearchFilters& filters)
{
    // The corpus is made just for this call and no local variable holds it, so the loops read it
    // through results.corpus. Tasks are reached through pointers there, notes and projects
    // directly.
    const SearchResults results = findInCorpus(corpus(), foldQuery(input), filters);
    Found found;
    for (int i : results.tasks)
        found.tasks << results.corpus->tasks()[std::size_t(i)]->title;
    for (int i : results.notes)
        found.notes << results.corpus->notes()[std::size_t(i)].title;
    for (int i : results.projects)
        found.projects << results.corpus->projects()[std::size_t(i)].name;
    return found;
}

// An empty `filters` leaves the default filters, and an expected `{}` means that nothing is found
// in any of the three kinds.
struct Case {
    const char* name;
    QString input;
    std::function<void(SearchFilters&)> filters;
    Found expected;
};

TEST(SearchMatching, QueryAndFiltersKeepTheRightRowsLatestChangeFirst)
{
    const QString arabicNote = QStringLiteral("ملاحظات الاجتماع");
    // Some cases are easy to break by editing the records. "mona ask" would match if the title
    // "Call Mona" and its transcript "ask about the invoice" were joined by a space. In the
    // projects-only case "Website" has no "a" in its name and is found through "New landing page".
    // Priority, tag, list and type belong to tasks, so setting one empties the notes and projects.
    const std::vector<Case> cases{
        {"empty query lists every live row, latest change first",
         {},
         {},
         {{"Call Mona", "Buy milk", "Weekly REPORT", "Été à Paris"},
          {arabicNote, "Ideas"},
          {"Launch", "Website", "Archive move"}}},
        {"trimmed and lower-cased on both sides", "  Report ", {}, {{"Weekly REPORT"}, {"Ideas"}, {}}},
        {"a task by its transcript, a project by its description", "invoice", {}, {{"Call Mona"}, {}, {}}},
        {"a project by its description", "landing", {}, {{}, {}, {"Website"}}},
        {"capital accented letters fold to small ones", "ÉTÉ", {}, {{"Été à Paris"}, {}, {}}},
        {"Arabic text is found as typed", QStringLiteral("تقرير"), {}, {{}, {arabicNote}, {}}},
        {"a title and its transcript are not read as one line", "mona ask", {}, {}},
        {"high priority leaves only such tasks",
         {},
         [](SearchFilters& f) { f.priority = 3; },
         {{"Call Mona"}, {}, {}}},
        {"open only: no notes, ongoing projects",
         {},
         [](SearchFilters& f) { f.done = DoneFilter::open; },
         {{"Call Mona", "Weekly REPORT", "Été à Paris"}, {}, {"Website"}}},
        {"done only: no notes, every project not ongoing",
         {},
         [](SearchFilters& f) { f.done = DoneFilter::done; },
         {{"Buy milk"}, {}, {"Launch", "Archive move"}}},
        {"a tag keeps tasks whose stored list holds its id",
         {},
         [](SearchFilters& f) { f.tagId = QStringLiteral("tag-home"); },
         {{"Buy milk"}, {}, {}}},
        {"a list", {}, [](SearchFilters& f) { f.listId = QStringLiteral("L2"); }, {{"Buy milk"}, {}, {}}},
        {"a type", {}, [](SearchFilters& f) { f.type = QStringLiteral("voice"); }, {{"Call Mona"}, {}, {}}},
        {"projects only",
         "a",
         [](SearchFilters& f) { f.kinds = int(SearchKind::projects); },
         {{}, {}, {"Launch", "Website", "Archive move"}}},
        {"no match", "zebra", {}, {}},
    };
    for (const Case& c : cases) {
        // Filters start afresh for each case, so nothing set by one case reaches the next.
        SearchFilters filters;
        if (c.filters)
            c.filters(filters);
        EXPECT_EQ(find(c.input, filters), c.expected) << c.name;
    }
}

// The titles of the tasks a query finds, in the corpus's order.
QStringList tasksFound(const SearchCorpus& corpus, const QString& input)
{
    // Wraps a corpus owned by the caller in a shared pointer whose deleter does nothing, since it
    // may stand on the stack. The results must therefore not outlive it, and only copied titles
    // leave this function.
    const SearchResults results = findInCorpus(
        std::shared_ptr<const SearchCorpus>(&corpus, [](const SearchCorpus*) {}), foldQuery(input), {});
    QStringList titles;
    for (int i : results.tasks)
        titles << results.corpus->tasks()[std::size_t(i)]->title;
    return titles;
}

// Longer than one piece of a record list, so that a change copies one piece and shares the others.
repo::TaskRecords manyTasks()
{
    repo::TaskRecords tasks;
    // Days repeat as 1, 2, 3, so 200 tasks share each day and ties are plentiful. Only even
    // numbers get a transcript: task 2 says "spoken 2", task 3 has none. The ids are set apart
    // from the titles, so a renamed task remains the same task.
    for (int i = 0; i < 600; ++i) {
        db::Task task = makeTask(QStringLiteral("Task %1").arg(i), 1 + i % 3);
        task.id = QStringLiteral("id-%1").arg(i);
        task.transcript = i % 2 == 0 ? QStringLiteral("spoken %1").arg(i) : QString();
        tasks.push_back(std::move(task));
    }
    return tasks;
}

TEST(SearchMatching, ACorpusFollowingAnotherFindsWhatAFreshOneFinds)
{
    struct Edit {
        const char* name;
        std::function<void(repo::TaskRecords&)> apply;
    };
    // Replaces the record at its position and dates it day 20, later than the 1 to 3 of the
    // others, so a changed task has to move to the front of the results as well as match its new
    // text.
    const auto renamed = [](repo::TaskRecords& tasks, std::size_t at, const QString& title,
                            const QString& transcript) {
        db::Task task = tasks[at];
        task.title = title;
        task.transcript = transcript;
        task.updatedAt = day(20);
        tasks.replace(at, task);
    };
    // The edits touch the start, the middle and the end of the list, and shift positions: after
    // the task at 5 is taken out, position 400 holds what was task 401. A corpus that matched old
    // and new records by position alone would mix up their texts.
    const std::vector<Edit> edits{
        {"a title changed where it stands",
         [&](repo::TaskRecords& t) { renamed(t, 300, QStringLiteral("Renamed"), t[300].transcript); }},
        {"a transcript changed",
         [&](repo::TaskRecords& t) { renamed(t, 2, t[2].title, QStringLiteral("new")); }},
        {"a task put in between",
         [](repo::TaskRecords& t) {
             db::Task task = makeTask(QStringLiteral("Inserted"), 20);
             task.id = QStringLiteral("inserted");
             t.insert(10, task);
         }},
        {"tasks taken out",
         [](repo::TaskRecords& t) {
             t.erase({0, 299, 599});
         }},
        {"a task taken out and another renamed after it",
         [&](repo::TaskRecords& t) {
             t.erase({5});
             renamed(t, 400, QStringLiteral("Renamed"), {});
         }},
        {"a task deleted",
         [&](repo::TaskRecords& t) {
             db::Task task = t[7];
             task.deletedAt = day(20);
             t.replace(7, task);
         }},
    };
    // The queries look for new text and for text that should be gone: "task 300" must stop
    // matching once that task is renamed. The empty query compares the whole list and its order.
    const QStringList queries{{},
                              QStringLiteral("renamed"),
                              QStringLiteral("task 300"),
                              QStringLiteral("task 2"),
                              QStringLiteral("spoken 2"),
                              QStringLiteral("new"),
                              QStringLiteral("inserted"),
                              QStringLiteral("task 7")};
    const repo::TaskRecords before = manyTasks();
    // Built once and used as the predecessor for every edit. Each edit works on its own copy of
    // `before`, so none builds on another.
    const SearchCorpus previous(before, {}, {});
    for (const Edit& edit : edits) {
        repo::TaskRecords after = before;
        edit.apply(after);
        // Both corpora get the same records, and only the first is also given the previous corpus.
        // Whatever it reuses from there must not change the titles found or their order.
        const SearchCorpus following(after, {}, {}, &previous);
        const SearchCorpus fresh(after, {}, {});
        for (const QString& query : queries)
            EXPECT_EQ(tasksFound(following, query), tasksFound(fresh, query))
                << edit.name << ": " << query.toStdString();
    }

    // The loop shows only that the two ways agree, so a mistake common to both would pass. The
    // checks from here on name the expected titles for some of the same edits.
    repo::TaskRecords after = before;
    // The new title no longer contains "task" and the transcript is emptied, so this task drops
    // out of the last check despite its day 20. The first three there are numbers 2, 5 and 8, the
    // earliest with day 3.
    renamed(after, 300, QStringLiteral("Renamed"), {});
    const SearchCorpus following(after, {}, {}, &previous);
    EXPECT_EQ(tasksFound(following, QStringLiteral("renamed")), QStringList{QStringLiteral("Renamed")});
    EXPECT_TRUE(tasksFound(following, QStringLiteral("task 300")).isEmpty());
    repo::TaskRecords deleted = before;
    db::Task gone = deleted[7];
    gone.deletedAt = day(20);
    deleted.replace(7, gone);
    const SearchCorpus withoutIt(deleted, {}, {}, &previous);
    // Goes the opposite way as well: the predecessor has task 7 deleted, and a corpus following it
    // must find the task again once the record is back.
    const SearchCorpus restored(before, {}, {}, &withoutIt);
    EXPECT_EQ(tasksFound(restored, QStringLiteral("task 7")),
              tasksFound(SearchCorpus(before, {}, {}), QStringLiteral("task 7")));
    EXPECT_FALSE(tasksFound(restored, QStringLiteral("task 7")).isEmpty());
    // Ties keep the store's order: the tasks of the latest day in the order they were given.
    EXPECT_EQ(tasksFound(following, QStringLiteral("task")).mid(0, 3),
              (QStringList{QStringLiteral("Task 2"), QStringLiteral("Task 5"), QStringLiteral("Task 8")}));
}

TEST(SearchMatching, CutsNeverSplitACharacterOfTwoUnits)
{
    // The literal is split because a hex escape takes in every hex digit after it: in one piece,
    // "c" and "d" would become part of the last byte. The text is six units long, with the emoji
    // at positions 2 and 3.
    const QString smile = QString::fromUtf8("ab\xF0\x9F\x98\x80"
                                            "cd"); // a, b, one emoji of two units, c, d
    // Three units would end between the halves of the emoji, so the cut steps back to two. Four
    // units take it in whole, and a limit beyond the length returns the text unchanged.
    EXPECT_EQ(cutText(smile, 3), QStringLiteral("ab"));
    EXPECT_EQ(cutText(smile, 4), QString::fromUtf8("ab\xF0\x9F\x98\x80"));
    EXPECT_EQ(cutText(smile, 99), smile);
    // A line break becomes one space, and so does the pair "\r\n".
    EXPECT_EQ(bodySnippet(QStringLiteral("one\ntwo\r\nthree")), QStringLiteral("one two three"));

    // The emoji takes positions 399 and 400 of 405 units, so a cut after 400 units would end on
    // its first half. The snippet has to stop at 399 instead, with only the x's left.
    QString longBody = QString(399, u'x') + QString::fromUtf8("\xF0\x9F\x98\x80") + QStringLiteral("tail");
    const QString snippet = bodySnippet(longBody);
    EXPECT_FALSE(snippet.back().isHighSurrogate());
    EXPECT_EQ(snippet.size(), 399);
}

} // namespace
} // namespace tavrik::ui
