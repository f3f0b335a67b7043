/*
 * Checks the plain text functions behind the notes, with no widget or database: flipping a
 * checkbox in the Markdown source, unifying line ends, splitting a text for reading aloud, adding
 * to a checklist, and shortening a body for its card. The functions take text and return text, a
 * truth value or a small edit, so most cases are input and output pairs in a table. A case's name
 * or body is printed when it fails.
 */
#include "features/notes/note_text.h"

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// The text after flipping, or the text unchanged when there is nothing to flip.
QString toggled(const QString& text, int index, qsizetype from)
{
    // The edit is one character and its position in the whole text, not counted from the start
    // offset, so it can be applied to the text directly. No edit comes back when the index finds
    // no box.
    const std::optional<CheckboxEdit> edit = checkboxEdit(text, index, from);
    QString result = text;
    if (edit)
        result[edit->position] = edit->replacement;
    return result;
}

TEST(NoteTextTest, CheckboxToggleTable)
{
    // The index counts checkboxes from zero, beginning at the offset in from; other lines are
    // passed over.
    struct Case {
        const char* name;
        QString text;
        int index;
        qsizetype from;
        QString expected;
    };
    const QString twoItems = QStringLiteral("- [ ] one\n- [ ] two");
    // In "- [ ] a\n\n- [ ] b" the offset 8 is the empty line, so index 0 means the box of "b", and
    // the character changed is at 12. With twoItems, index 2 is one past the last box and the text
    // stays as it is.
    const std::vector<Case> cases{
        {"ticks", QStringLiteral("- [ ] word"), 0, 0, QStringLiteral("- [x] word")},
        {"unticks capital X", QStringLiteral("- [X] word"), 0, 0, QStringLiteral("- [ ] word")},
        {"unticks x", QStringLiteral("* [x] word"), 0, 0, QStringLiteral("* [ ] word")},
        {"indented plus bullet", QStringLiteral("  + [ ] deep"), 0, 0, QStringLiteral("  + [x] deep")},
        {"second changes second only", twoItems, 1, 0, QStringLiteral("- [ ] one\n- [x] two")},
        {"plain lines are not counted", QStringLiteral("intro\n- [ ] a\ntext\n- [ ] b"), 1, 0,
         QStringLiteral("intro\n- [ ] a\ntext\n- [x] b")},
        {"lines before from never count", QStringLiteral("- [ ] a\n\n- [ ] b"), 0, 8,
         QStringLiteral("- [ ] a\n\n- [x] b")},
        {"index past the last leaves it", twoItems, 2, 0, twoItems},
        {"no bullet is no checkbox", QStringLiteral("[ ] loose"), 0, 0, QStringLiteral("[ ] loose")},
        {"first match of the line only", QStringLiteral("- [ ] [ ] x"), 0, 0, QStringLiteral("- [x] [ ] x")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(toggled(c.text, c.index, c.from), c.expected) << c.name;
}

TEST(NoteTextTest, LineEndsChunksAndChecklist)
{
    EXPECT_EQ(normalizedNoteText(QStringLiteral("a\r\nb\rc\n")), QStringLiteral("a\nb\nc\n"));
    // Lines holding only blanks part the chunks; the line end inside "one\ntwo" stays, outer
    // blanks are trimmed, and runs of empty lines give no empty chunks.
    EXPECT_EQ(readAloudChunks(QStringLiteral("  one\ntwo \n \t\n\nthree\n\n \n")),
              (QStringList{QStringLiteral("one\ntwo"), QStringLiteral("three")}));
    EXPECT_TRUE(readAloudChunks(QStringLiteral(" \n\n ")).isEmpty());
    EXPECT_FALSE(hasVisibleText(QStringLiteral(" \n\t\n")));
    EXPECT_TRUE(hasVisibleText(QStringLiteral("\n x")));
    // With true the new items go on a line under the old ones; with false the result is just a
    // line end and an empty box, whatever the two texts are.
    EXPECT_EQ(checklistAddition(true, QStringLiteral("- [ ] A"), QStringLiteral("- [ ] B")),
              QStringLiteral("- [ ] A\n- [ ] B"));
    EXPECT_EQ(checklistAddition(false, QStringLiteral("- [ ] A"), QStringLiteral("- [ ] B")),
              QStringLiteral("\n- [ ] "));
}

TEST(NoteTextTest, CardTextIsTheFirstLinesAsReadWithoutMarkdown)
{
    const auto t = [](const char* s) { return QString::fromUtf8(s); };
    struct Case {
        QString body;
        QString shown;
    };
    // Up to three lines and 60 characters are kept, blank lines not counted. Two alphabets with
    // their spaces take 54, so "abcdef" fills the 60 before the ellipsis. In the last case the
    // emoji is a surrogate pair at 59 and 60; a cut at 60 would halve it, so the text ends after
    // 59.
    const QList<Case> cases{
        {t(""), t("")},
        {t("one"), t("one")},
        {t("# Plan\n\n- [ ] **milk**\n- [x] [bread](https://shop.example)"), t("Plan\nmilk\nbread")},
        {t("1. first\n2. second"), t("first\nsecond")},
        {t("a\nb\n\n\nc\nd"), t("a\nb\nc…")},
        {t("> quoted `code`"), t("quoted code")},
        {t("<b>kept</b> as text"), t("<b>kept</b> as text")},
        {t("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdefghijklmn"),
         t("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcdef…")},
        {t("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcde\xF0\x9F\x98\x80"),
         t("abcdefghijklmnopqrstuvwxyz abcdefghijklmnopqrstuvwxyz abcde…")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(noteCardText(c.body, 3, 60), c.shown) << c.body.toStdString();
}

} // namespace
} // namespace tavrik::ui
