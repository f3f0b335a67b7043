/*
 * Checks the functions that turn task lists and notes into text and file names, and the one that
 * reads a note back from text. They work on plain values and take the date as an argument, so no
 * services or clock are set up. Most cases sit in tables of input and expected output, and one
 * test feeds the export into the import to tie both directions together.
 */
#include "features/export/text_export.h"
#include "features/export/text_import.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

const QDate sunday(2026, 12, 13);

// Fills only the fields the expected texts depend on; the others keep their defaults.
db::Task exportTask(const QString& title, bool done = false, const QString& transcript = {})
{
    db::Task t;
    t.title = title;
    t.done = done;
    t.transcript = transcript;
    return t;
}

db::TaskList list(const QString& name, bool isMain = false)
{
    db::TaskList l;
    l.name = name;
    l.isMain = isMain;
    return l;
}

TEST(TextExportTest, ChecklistOfAList)
{
    struct Case {
        const char* what;
        db::TaskList list;
        std::vector<db::Task> tasks;
        QString text;
    };
    // The six spaces before a transcript line match the width of "- [ ] ", so it lines up with the
    // title. Every line gets them, so "one\n\nthree" has a middle line of six spaces and nothing
    // else.
    const std::vector<Case> cases{
        {"no tasks", list("Errands"), {}, "# Errands\n\n"},
        {"open and done, in the order given",
         list("Errands"),
         {exportTask("Milk", true), exportTask("Bread")},
         "# Errands\n\n- [x] Milk\n- [ ] Bread\n"},
        {"a transcript equal to the title is left out",
         list("L"),
         {exportTask("Call", false, "Call")},
         "# L\n\n- [ ] Call\n"},
        {"each transcript line indented by six, empty lines kept",
         list("L"),
         {exportTask("Voice", false, "one\n\nthree")},
         "# L\n\n- [ ] Voice\n      one\n      \n      three\n"},
        {"a main list is headed by the date, not its name",
         list("Today", true),
         {exportTask("A")},
         "# Main list — Sun, Dec 13 2026\n\n- [ ] A\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(taskListAsText(c.list, c.tasks, sunday), c.text) << c.what;
}

TEST(TextExportTest, FileNames)
{
    EXPECT_EQ(taskListFileName(list("Errands"), sunday), u"Errands.txt");
    // The name "Anything" is ignored for a main list; the date tells one day's file from the next.
    EXPECT_EQ(taskListFileName(list("Anything", true), sunday), u"Main list 2026-12-13.txt");

    // Characters that file systems may refuse become dashes, and a run of them gives a single
    // dash: "a // b" turns into "a - b". A leading byte-order mark and outer spaces are dropped,
    // so the last title ends as "x-y".
    const std::vector<std::pair<QString, QString>> notes{
        {"", "note.md"},        {"   ", ".md"},
        {"a // b", "a - b.md"}, {"Q3: plan?", "Q3- plan-.md"},
        {"<a|b>", "-a-b-.md"},  {QString(QChar(0xFEFF)) + " x\\y ", "x-y.md"},
    };
    for (const auto& [title, file] : notes) {
        db::Note note;
        note.title = title;
        EXPECT_EQ(noteFileName(note), file) << title.toStdString();
    }
}

TEST(TextExportTest, NoteAsMarkdownImportsBackWithOneLineFeedMore)
{
    db::Note note;
    note.title = QStringLiteral("Plan");
    note.body = QStringLiteral("step one\n\nstep two");
    const QString file = noteAsMarkdown(note);
    EXPECT_EQ(file, u"# Plan\n\nstep one\n\nstep two\n");
    const ImportedNote back = parseMarkdownImport(noteFileName(note), file);
    EXPECT_EQ(back.title, u"Plan");
    // The export ends the file with a line feed and the import keeps the end of the body, so the
    // body comes back one character longer.
    EXPECT_EQ(back.body, note.body + u'\n');

    db::Note untitled;
    untitled.body = QStringLiteral("body");
    EXPECT_EQ(noteAsMarkdown(untitled), u"# \n\nbody\n");
    const ImportedNote again = parseMarkdownImport(noteFileName(untitled), noteAsMarkdown(untitled));
    // An empty heading still counts as one: it is cut from the body, and the title falls back to
    // the full file name, extension included.
    EXPECT_EQ(again.title, u"note.md");
    EXPECT_EQ(again.body, u"body\n");
}

TEST(MarkdownImportTest, HeadingBecomesTheTitleElseTheFileName)
{
    struct Case {
        QString file;
        QString text;
        QString title;
        QString body;
    };
    const QString bom(QChar(0xFEFF));
    // A heading is one # followed by a space, so "#Title" and "## Sub" stay in the body and the
    // file name gives the title. Only the last extension is removed, in either case of letters:
    // "a.md.txt" gives "a.md". After a heading, blank lines and indent before the body go, and a
    // carriage return does not end up in the title.
    const std::vector<Case> cases{
        {"a.md", "# Plan\n\nstep one\n", "Plan", "step one\n"},
        {"a.md", "   # Title  \nbody", "Title", "body"},
        {"a.md", "#Title\nbody", "a", "#Title\nbody"},
        {"a.md", "## Sub\nbody", "a", "## Sub\nbody"},
        {"Notes.TXT", "plain", "Notes", "plain"},
        {"Plan.MD", "plain", "Plan", "plain"},
        {"x.markdown", "plain", "x", "plain"},
        {"a.md.txt", "plain", "a.md", "plain"},
        {"note.md", "# \nbody\n", "note.md", "body\n"},
        {"a.md", bom + "# Title\nbody", "Title", "body"},
        {"a.md", "# T\r\nbody\r\n", "T", "body\r\n"},
        // The end of the body is left as it is.
        {"a.md", "# T\n\n  body  \n\n", "T", "body  \n\n"},
        // Without a heading the text stays whole, a byte-order mark included.
        {"a.txt", bom + "plain", "a", bom + "plain"},
    };
    for (const Case& c : cases) {
        const ImportedNote note = parseMarkdownImport(c.file, c.text);
        // Several rows share the file name a.md, so a failure prints the text to show which row it
        // was.
        EXPECT_EQ(note.title, c.title) << c.text.toStdString();
        EXPECT_EQ(note.body, c.body) << c.text.toStdString();
    }
}

} // namespace
} // namespace tavrik::ui
