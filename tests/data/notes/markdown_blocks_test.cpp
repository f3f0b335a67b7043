/*
 * Checks how Markdown text is split into blocks and how long blocks are cut into bounded pieces.
 * Positions are half-open ranges of UTF-16 code units into the original text, so a caret position
 * can be matched to a block. Most expectations state positions alone and cut the block's text from
 * the input, which also ties the two together. The last tests use large texts to check that an
 * edit stays local and that the pieces remain ordered and bounded.
 */
#include "data/notes/markdown_blocks.h"

#include <gtest/gtest.h>

#include <QSet>

#include <unordered_set>

using tavrik::notes::MarkdownBlock;
using tavrik::notes::splitMarkdownBlocks;

namespace {

struct SplitCase {
    const char* name;
    QString text;
    QList<MarkdownBlock> blocks;
};

// Block whose text is cut from the case's own input, so expectations state only the positions.
MarkdownBlock at(const QString& text, qsizetype start, qsizetype end)
{
    return MarkdownBlock{start, end, text.sliced(start, end - start)};
}

} // namespace

namespace tavrik::notes {
// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// MarkdownBlock. Failed comparisons then print readable blocks.
void PrintTo(const MarkdownBlock& block, std::ostream* out)
{
    *out << block.toString().toStdString();
}
} // namespace tavrik::notes

TEST(MarkdownBlock, ValueSemanticsAndTextForm)
{
    const MarkdownBlock block{0, 3, QStringLiteral("a\nb")};
    // The line break is shown as a backslash and an n, which keeps the form on one line.
    EXPECT_EQ(block.toString(), QStringLiteral("MarkdownBlock(0-3: a\\nb)"));
    // Percent markers in the text must come out unchanged; filling a pattern step by step would
    // take them for places to fill.
    EXPECT_EQ((MarkdownBlock{2, 6, QStringLiteral("%1%2")}).toString(),
              QStringLiteral("MarkdownBlock(2-6: %1%2)"));
    EXPECT_EQ(block, (MarkdownBlock{0, 3, QStringLiteral("a\nb")}));
    EXPECT_NE(block, (MarkdownBlock{0, 3, QStringLiteral("a\nc")}));
    EXPECT_NE(block, (MarkdownBlock{1, 3, QStringLiteral("a\nb")}));
    EXPECT_NE(block, (MarkdownBlock{0, 4, QStringLiteral("a\nb")}));

    // Equal blocks must hash alike, for both Qt's and the standard library's containers, or the
    // duplicate would be kept.
    const QSet<MarkdownBlock> qtSet{block, MarkdownBlock{0, 3, QStringLiteral("a\nb")}};
    EXPECT_EQ(qtSet.size(), 1);
    const std::unordered_set<MarkdownBlock> stdSet{block, MarkdownBlock{5, 6, QStringLiteral("c")}};
    EXPECT_EQ(stdSet.size(), 2u);
    EXPECT_TRUE(stdSet.contains(MarkdownBlock{5, 6, QStringLiteral("c")}));
}

TEST(SplitMarkdownBlocks, CasesTable)
{
    // Blank goes beyond ASCII: a no-break space, a byte order mark and an ideographic space also
    // make a line blank.
    const QList<std::pair<const char*, QString>> noBlocks{
        {"empty", QString()},
        {"blank lines", QStringLiteral("\n  \n\t\n")},
        {"unicode blanks", QStringLiteral("\u00a0\n\ufeff\u3000")},
    };
    for (const auto& [name, text] : noBlocks)
        EXPECT_TRUE(splitMarkdownBlocks(text).isEmpty()) << name;

    const auto t = [](const char* s) { return QString::fromUtf8(s); };
    struct Expected {
        const char* name;
        QString text;
        QList<std::pair<qsizetype, qsizetype>> spans;
    };
    // An end is exclusive and leaves out the line feed: in "a\nb\n\nc" the first block is 0-3 and
    // the next starts at 5, past the blank line. A carriage return does stay in its block, so
    // "a\r\n\r\nb" gives 0-2 and 5-6. Inside a fence blank lines do not split, and a fence closes
    // only on a line of its own character, at least as long as the opening and with no text after
    // it; otherwise it runs to the end.
    const QList<Expected> cases{
        {"paragraphs split by a blank line", t("a\nb\n\nc"), {{0, 3}, {5, 6}}},
        {"trailing newline", t("a\n"), {{0, 1}}},
        {"heading after paragraph", t("text\n# Title\nmore"), {{0, 4}, {5, 12}, {13, 17}}},
        {"heading needs space or end", t("#tag\n######\n####### no"), {{0, 4}, {5, 11}, {12, 22}}},
        {"hyphen break", t("text\n---"), {{0, 4}, {5, 8}}},
        {"spaced asterisk break", t("text\n* * *"), {{0, 4}, {5, 10}}},
        {"underscore break", t("text\n___"), {{0, 4}, {5, 8}}},
        {"two hyphens stay paragraph", t("text\n--"), {{0, 7}}},
        {"mixed break chars stay paragraph", t("text\n-*-"), {{0, 8}}},
        {"consecutive list items", t("- a\n- b"), {{0, 3}, {4, 7}}},
        {"item takes plain line", t("- a\ncontinued"), {{0, 13}}},
        {"ordered items", t("1. a\n2) b\n3.c"), {{0, 4}, {5, 13}}},
        {"item indented three", t("text\n   - a"), {{0, 4}, {5, 11}}},
        {"item indented four joins", t("- a\n    - b"), {{0, 11}}},
        {"ten digits are no item", t("x\n1234567890. a"), {{0, 15}}},
        {"fence ends paragraph", t("text\n```\ncode\n```\nafter"), {{0, 4}, {5, 17}, {18, 23}}},
        {"fence keeps blank lines", t("```\na\n\nb\n```"), {{0, 12}}},
        {"four backticks close three", t("```\nx\n````\ny"), {{0, 10}, {11, 12}}},
        {"backticks with text do not close", t("```\nx\n``` no\n\ny"), {{0, 15}}},
        {"tildes do not close backticks", t("```\nx\n~~~\n\ny"), {{0, 12}}},
        {"indented close", t("~~~\nx\n        ~~~\ny"), {{0, 17}, {18, 19}}},
        {"unclosed fence runs to end", t("p\n```js\na\n\n\nb"), {{0, 1}, {2, 13}}},
        {"no-break space indents an item", t("x\n\u00a0\u00a0- a"), {{0, 1}, {2, 7}}},
        {"byte order mark before heading", t("x\n\ufeff# h"), {{0, 1}, {2, 6}}},
        {"crlf blank line", t("a\r\n\r\nb"), {{0, 2}, {5, 6}}},
    };
    for (const auto& c : cases) {
        QList<MarkdownBlock> expected;
        for (const auto& [start, end] : c.spans)
            expected.append(at(c.text, start, end));
        EXPECT_EQ(splitMarkdownBlocks(c.text), expected) << c.name;
    }
}

TEST(SplitMarkdownBlocks, PositionsCountUtf16Units)
{
    // U+1F600 takes two code units; the caret counts them both.
    const QString text = QString::fromUtf8("\xF0\x9F\x98\x80 a\n\n# \xD8\xB9");
    // The emoji's two units, the space and the letter make 0-4. The two line feeds are units 4 and
    // 5, so the heading starts at 6. Counting characters would put every position after the emoji
    // one too low.
    const auto blocks = splitMarkdownBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0], at(text, 0, 4));
    EXPECT_EQ(blocks[1], at(text, 6, 9));
}

TEST(SplitMarkdownBlocks, LoneSurrogateStillSplits)
{
    QString text = QStringLiteral("a\n\n# b");
    // Half a pair is not valid text, yet it must count as one unit: every later position moves up
    // by one, and the splitter must neither drop nor replace it.
    text.insert(0, QChar(0xD800));
    const auto blocks = splitMarkdownBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0], at(text, 0, 2));
    EXPECT_EQ(blocks[1], at(text, 4, 7));
}

TEST(SplitMarkdownBlocks, LongBlocksAreCutIntoBoundedPiecesThatKeepTheirPlace)
{
    using Continues = MarkdownBlock::Continues;
    const auto t = [](const char* s) { return QString::fromUtf8(s); };
    struct Piece {
        qsizetype start;
        qsizetype end;
        Continues continues;
    };
    struct Case {
        const char* name;
        QString text;
        qsizetype maxChars;
        QList<Piece> pieces;
    };
    // With 10 allowed, "aaaa bbbb cccc dddd" is cut at the space at 9; that space belongs to
    // neither piece and the rest starts at 10. Without a usable space the cut falls at the full
    // length, or one unit earlier if it would split a surrogate pair: the emoji at 3-5 moves a cut
    // from 4 to 3. A space lying just past such a cut is kept, which is why the last piece after
    // the closed fence starts at 23 and not at 24.
    const QList<Case> cases{
        {"at a space in the second half of the allowed length",
         t("aaaa bbbb cccc dddd"),
         10,
         {{0, 9, Continues::no}, {10, 19, Continues::text}}},
        {"a line end before any space",
         t("aaa\nbbb ccc\nddd"),
         12,
         {{0, 11, Continues::no}, {12, 15, Continues::text}}},
        {"a run of spaces belongs to neither piece",
         t("aaaa    bbbb"),
         8,
         {{0, 4, Continues::no}, {8, 12, Continues::text}}},
        {"no space: at the length",
         t("abcdefghij"),
         4,
         {{0, 4, Continues::no}, {4, 8, Continues::text}, {8, 10, Continues::text}}},
        {"never between the halves of a pair",
         t("abc\xF0\x9F\x98\x80xyz"),
         4,
         {{0, 3, Continues::no}, {3, 7, Continues::text}, {7, 8, Continues::text}}},
        {"an unclosed fence goes on as code",
         t("```\nxx\nyy\nzz"),
         9,
         {{0, 6, Continues::no}, {7, 12, Continues::code}}},
        {"text after a closed fence is text again",
         t("```\nxx\nyy\n```\nabcdefghi jk"),
         9,
         {{0, 6, Continues::no},
          {7, 13, Continues::code},
          {14, 23, Continues::no},
          {23, 26, Continues::text}}},
        {"short blocks stay whole", t("aaaa\n\nbbbb"), 4, {{0, 4, Continues::no}, {6, 10, Continues::no}}},
    };
    for (const auto& c : cases) {
        QList<MarkdownBlock> expected;
        for (const Piece& p : c.pieces)
            expected.append(
                MarkdownBlock{p.start, p.end, c.text.sliced(p.start, p.end - p.start), p.continues});
        EXPECT_EQ(splitMarkdownBlocks(c.text, c.maxChars), expected) << c.name;
    }
    // A continued piece names its kind after the range; a block that starts afresh shows no such
    // mark.
    EXPECT_EQ((MarkdownBlock{1, 2, QStringLiteral("x"), Continues::code}).toString(),
              QStringLiteral("MarkdownBlock(1-2 +code: x)"));
}

// If each cut simply followed from the one before, a single typed letter would shift every later
// cut and change every later piece. The cuts must fall back into their old places soon after the
// edit.
TEST(SplitMarkdownBlocks, AnEditMovesFewCutsAfterIt)
{
    QString text;
    // The multiplier scatters the numbers, so word lengths vary without a random source: the text
    // starts "w0 w919 w838 ". Evenly spaced words could hide cuts that drift.
    for (int word = 0; text.size() < 200000; ++word)
        text += QStringLiteral("w%1 ").arg(word * 7919 % 1000);
    const auto before = splitMarkdownBlocks(text, 2000);
    QSet<QString> pieces;
    for (const MarkdownBlock& piece : before)
        pieces.insert(piece.text);
    // Near the start, well inside the first piece, close to the 2000 limit, and deep in the text.
    for (const qsizetype at : {qsizetype(10), qsizetype(1500), qsizetype(1990), qsizetype(50000)}) {
        for (const bool typed : {true, false}) {
            QString edited = text;
            if (typed)
                edited.insert(at, u'x');
            else
                edited.remove(at, 1);
            int kept = 0;
            // Pieces are matched by their text, because every position after the edit has moved by
            // one.
            for (const MarkdownBlock& piece : splitMarkdownBlocks(edited, 2000))
                kept += pieces.contains(piece.text);
            // The text has at least 100 pieces, since none may exceed 2000 units, so losing four
            // is a small local change.
            EXPECT_GE(kept, before.size() - 4) << at << typed;
        }
    }
}

// Nothing here is timed; a splitter that rescanned the rest for each piece would show only as a
// very slow run.
TEST(SplitMarkdownBlocks, AHugeParagraphIsCutInOnePass)
{
    // Five megabytes without a blank line, and a line without a single space.
    const QString words = QStringLiteral("word ").repeated(1024 * 1024);
    const QString solid(1024 * 1024, QChar(u'`'));
    for (const QString& text : {words, solid}) {
        const auto pieces = splitMarkdownBlocks(text, 2000);
        // The shorter text has 1048576 units, which takes at least 525 pieces of 2000.
        ASSERT_GT(pieces.size(), 400);
        qsizetype covered = 0;
        for (const MarkdownBlock& piece : pieces) {
            EXPECT_LE(piece.text.size(), 2000);
            // Gaps are allowed, since spaces at a cut belong to neither piece, but overlaps are
            // not.
            EXPECT_GE(piece.start, covered);
            covered = piece.end;
        }
        // The text of words ends in a space, so a trailing space has to stay in the last piece.
        EXPECT_EQ(pieces.back().end, text.size());
    }
}
