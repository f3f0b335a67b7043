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
void PrintTo(const MarkdownBlock& block, std::ostream* out)
{
    *out << block.toString().toStdString();
}
} // namespace tavrik::notes

TEST(MarkdownBlock, ValueSemanticsAndTextForm)
{
    const MarkdownBlock block{0, 3, QStringLiteral("a\nb")};
    EXPECT_EQ(block.toString(), QStringLiteral("MarkdownBlock(0-3: a\\nb)"));
    EXPECT_EQ((MarkdownBlock{2, 6, QStringLiteral("%1%2")}).toString(),
              QStringLiteral("MarkdownBlock(2-6: %1%2)"));
    EXPECT_EQ(block, (MarkdownBlock{0, 3, QStringLiteral("a\nb")}));
    EXPECT_NE(block, (MarkdownBlock{0, 3, QStringLiteral("a\nc")}));
    EXPECT_NE(block, (MarkdownBlock{1, 3, QStringLiteral("a\nb")}));
    EXPECT_NE(block, (MarkdownBlock{0, 4, QStringLiteral("a\nb")}));

    const QSet<MarkdownBlock> qtSet{block, MarkdownBlock{0, 3, QStringLiteral("a\nb")}};
    EXPECT_EQ(qtSet.size(), 1);
    const std::unordered_set<MarkdownBlock> stdSet{block, MarkdownBlock{5, 6, QStringLiteral("c")}};
    EXPECT_EQ(stdSet.size(), 2u);
    EXPECT_TRUE(stdSet.contains(MarkdownBlock{5, 6, QStringLiteral("c")}));
}

TEST(SplitMarkdownBlocks, CasesTable)
{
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
    const auto blocks = splitMarkdownBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0], at(text, 0, 4));
    EXPECT_EQ(blocks[1], at(text, 6, 9));
}

TEST(SplitMarkdownBlocks, LoneSurrogateStillSplits)
{
    QString text = QStringLiteral("a\n\n# b");
    text.insert(0, QChar(0xD800));
    const auto blocks = splitMarkdownBlocks(text);
    ASSERT_EQ(blocks.size(), 2);
    EXPECT_EQ(blocks[0], at(text, 0, 2));
    EXPECT_EQ(blocks[1], at(text, 4, 7));
}
