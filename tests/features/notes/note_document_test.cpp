#include "features/notes/note_document.h"
#include "features/notes/note_editor.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tavrik::ui {
namespace {

// Numbers run together, so that every character's place shows in the text.
QString digitsWithout(qsizetype length, QChar every = QChar(), int period = 0)
{
    QString text;
    for (int i = 0; text.size() < length; ++i) {
        text += QString::number(i);
        if (period > 0 && i % period == period - 1)
            text += every;
    }
    text.truncate(length);
    return text;
}

qsizetype longestBlock(const QTextDocument& document)
{
    qsizetype longest = 0;
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next())
        longest = std::max<qsizetype>(longest, block.length() - 1);
    return longest;
}

TEST(NoteDocumentTest, ReadsBackExactlyWhatWasPutInWithNoBlockLongerThanAPiece)
{
    QString mixed = digitsWithout(9000, u' ', 40) + u'\n' + digitsWithout(9000) + QStringLiteral("\n\n");
    // A surrogate pair astride a cut in a line without white space.
    QString astride =
        digitsWithout(noteDocument::maxPiece / 2 - 1) + QStringLiteral("😀") + digitsWithout(6000);
    const QStringList texts{
        QString(),
        QStringLiteral("one line"),
        QStringLiteral("a\nb\n"),
        QStringLiteral("\n\n"),
        QStringLiteral("no\u00a0break and\u2028line separator"),
        digitsWithout(1024 * 1024, u' ', 5),
        digitsWithout(20000, u'\t', 30),
        digitsWithout(20000),
        mixed,
        astride,
    };
    for (const QString& text : texts) {
        QTextDocument document;
        noteDocument::setText(document, text);
        EXPECT_EQ(noteDocument::text(document), text) << text.left(40).toStdString();
        EXPECT_LE(longestBlock(document), noteDocument::maxPiece) << text.left(40).toStdString();
        EXPECT_FALSE(document.isUndoAvailable());
    }
}

// An editor over a document holding one long line, and the same edits made on the line as a string.
class NoteDocumentEditTest : public ::testing::Test {
protected:
    void load(const QString& text)
    {
        m_text = text;
        noteDocument::setText(m_document, text);
        m_editor.showDocument(&m_document);
        ASSERT_GT(m_document.blockCount(), 2);
    }
    // The second block starts the second piece of the line.
    QTextBlock second() const { return m_document.firstBlock().next(); }
    void placeCaret(int position, int anchor = -1)
    {
        QTextCursor cursor(&m_document);
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        m_editor.setTextCursor(cursor);
    }
    QString edited() const { return noteDocument::text(m_document); }
    void expectUndoneToStart()
    {
        while (m_document.isUndoAvailable())
            m_document.undo();
        EXPECT_EQ(edited(), m_text);
    }

    QTextDocument m_document;
    NoteEditor m_editor;
    QString m_text;
};

TEST_F(NoteDocumentEditTest, AtASpaceJointKeysActOnTheSpace)
{
    load(digitsWithout(10000, u' ', 7));
    const int start = second().position();
    const qsizetype space = start - 1;
    ASSERT_EQ(m_text[space], u' ');

    placeCaret(start);
    QTest::keyClick(&m_editor, Qt::Key_Backspace);
    EXPECT_EQ(edited(), QString(m_text).remove(space, 1));
    expectUndoneToStart();

    placeCaret(start - 1);
    QTest::keyClick(&m_editor, Qt::Key_Delete);
    EXPECT_EQ(edited(), QString(m_text).remove(space, 1));
    expectUndoneToStart();

    // Enter at the start of a piece and inside it ends the line there, after the space.
    placeCaret(start);
    QTest::keyClick(&m_editor, Qt::Key_Return);
    EXPECT_EQ(edited(), QString(m_text).insert(start, u'\n'));
    QTest::keyClicks(&m_editor, QStringLiteral("z"));
    EXPECT_EQ(edited(), QString(m_text).insert(start, QStringLiteral("\nz")));
    expectUndoneToStart();

    placeCaret(start + 3);
    QTest::keyClick(&m_editor, Qt::Key_Return);
    EXPECT_EQ(edited(), QString(m_text).insert(start + 3, u'\n'));
    expectUndoneToStart();

    // A selection across the joint is replaced as one stretch of the line.
    placeCaret(start + 4, start - 5);
    QTest::keyClicks(&m_editor, QStringLiteral("X"));
    EXPECT_EQ(edited(), QString(m_text).replace(space - 4, 9, QStringLiteral("X")));
    expectUndoneToStart();

    // What is copied across the joint has the space there.
    placeCaret(start + 4, start - 5);
    m_editor.copy();
    EXPECT_EQ(QApplication::clipboard()->text(), m_text.sliced(space - 4, 9));

    // Pasted lines stay lines; the pasted line's end is never taken for a joint.
    placeCaret(start + 2);
    QApplication::clipboard()->setText(QStringLiteral("p\r\nq"));
    m_editor.paste();
    EXPECT_EQ(edited(), QString(m_text).insert(start + 2, QStringLiteral("p\nq")));
    expectUndoneToStart();
}

TEST_F(NoteDocumentEditTest, AtADirectJointKeysReachTheCharacterBeyondIt)
{
    load(digitsWithout(10000));
    const int start = second().position();
    // The document has the joint's block end where the text has nothing.
    const qsizetype joint = start - 1;

    placeCaret(start);
    QTest::keyClick(&m_editor, Qt::Key_Backspace);
    EXPECT_EQ(edited(), QString(m_text).remove(joint - 1, 1));
    expectUndoneToStart();

    placeCaret(start - 1);
    QTest::keyClick(&m_editor, Qt::Key_Delete);
    EXPECT_EQ(edited(), QString(m_text).remove(joint, 1));
    expectUndoneToStart();

    placeCaret(start);
    QTest::keyClicks(&m_editor, QStringLiteral("Z"));
    EXPECT_EQ(edited(), QString(m_text).insert(joint, u'Z'));
    EXPECT_EQ(noteDocument::documentPosition(m_document, joint + 10), start + 10);
    EXPECT_EQ(noteDocument::documentPosition(m_document, 10), 10);
    expectUndoneToStart();
}

} // namespace
} // namespace tavrik::ui
