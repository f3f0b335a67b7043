#include "note_screen_fixture.h"

#include "features/notes/note_block_render.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_images.h"
#include "features/notes/note_preview.h"

#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>

namespace tavrik::ui {
namespace {

using test::drainEvents;
using test::waitUntil;

constexpr qsizetype megabyte = 1024 * 1024;
// Far above what a mended page takes even on a loaded machine, far below the seconds to minutes these
// bodies took before.
constexpr qint64 answerMs = 5000;

// The images a document holds, by their names.
QStringList imagesIn(const QTextDocument& document)
{
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
        }
    }
    return names;
}

QString savedPicture(const QTemporaryDir& dir, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    const QString path = dir.filePath(QStringLiteral("picture.png"));
    EXPECT_TRUE(picture.save(path));
    return path;
}

TEST(NoteImagesTest, LocalImagesAreNeverReadAndShowAsLinksToWhereTheyPoint)
{
    QTemporaryDir dir;
    const QString path = savedPicture(dir, {200, 200});
    QStringList fetched;
    NoteImages images;
    images.setFetch([&fetched](const QString& address) {
        fetched << address;
        return QtFuture::makeReadyFuture(std::optional<QString>());
    });
    const QString fileUrl = QUrl::fromLocalFile(path).toString();
    const QStringList bodies{
        QStringLiteral("![seen](%1)").arg(path),
        QStringLiteral("![seen](%1)").arg(fileUrl),
        QStringLiteral("![seen](<%1>)").arg(path),
        QStringLiteral("[pic]: %1\n![seen][pic]").arg(path),
        QStringLiteral("before ![seen](%1) after").arg(path),
        QStringLiteral("![seen](ftp://example.org/a.png)"),
        QStringLiteral("![seen](:/qt-project.org/styles/commonstyle/images/file-16.png)"),
    };
    for (const QString& body : bodies) {
        const RenderedNoteBlock block(body, 400, QFont(), notes::MarkdownBlock::Continues::no, &images);
        EXPECT_TRUE(imagesIn(block.document()).isEmpty()) << body.toStdString();
        EXPECT_TRUE(block.shownText().contains(u"seen")) << body.toStdString();
        // The picture itself would make the block 200 pixels high.
        EXPECT_LT(block.height(), 100) << body.toStdString();
        const QTextBlock first = block.document().begin();
        const QPointF onText = block.document().documentLayout()->blockBoundingRect(first).topLeft() +
                               QPointF(body.startsWith(u"before") ? 60 : 5, 5);
        EXPECT_FALSE(block.linkAt(onText).isEmpty()) << body.toStdString();
    }
    EXPECT_TRUE(fetched.isEmpty()) << fetched.join(u' ').toStdString();
}

TEST(NoteImagesTest, WebImagesArriveThroughTheFetchInPlaceOfTheirStandIn)
{
    QTemporaryDir dir;
    const QString path = savedPicture(dir, {300, 150});
    QStringList fetched;
    NoteImages images;
    images.setFetch([&fetched, path](const QString& address) {
        fetched << address;
        return QtFuture::makeReadyFuture(std::optional<QString>(path));
    });
    const QString body = QStringLiteral("![web](https://example.org/a.png)");
    // Listening before the first layout starts the fetch, which may finish before the next line runs.
    QSignalSpy arrived(&images, &NoteImages::arrived);
    const RenderedNoteBlock waiting(body, 400, QFont(), notes::MarkdownBlock::Continues::no, &images);
    EXPECT_EQ(imagesIn(waiting.document()), QStringList{QStringLiteral("https://example.org/a.png")});
    EXPECT_LT(waiting.height(), 100);
    ASSERT_TRUE(arrived.count() > 0 || arrived.wait(5000));

    const RenderedNoteBlock shown(body, 400, QFont(), notes::MarkdownBlock::Continues::no, &images);
    EXPECT_GE(shown.height(), 150);
    // Wider than the text, it is fitted to it.
    const RenderedNoteBlock narrow(body, 150, QFont(), notes::MarkdownBlock::Continues::no, &images);
    EXPECT_GE(narrow.height(), 70);
    EXPECT_LT(narrow.height(), 120);
    EXPECT_EQ(fetched, QStringList{QStringLiteral("https://example.org/a.png")});
    EXPECT_FALSE(images.image(QUrl(QStringLiteral("http:///a.png"))));
    EXPECT_EQ(fetched.size(), 1);
}

class NoteReadingViewTest : public test::NoteScreenFixture {
protected:
    // Opens the note and paints its first blocks, failing when that took longer than the window may
    // stay without answer.
    NoteScreen* openAndPaint(const QString& body)
    {
        const db::Note note = makeNote(QStringLiteral("n"), body);
        QElapsedTimer timer;
        timer.start();
        NoteScreen* screen = openNote(note.id);
        if (!screen)
            return nullptr;
        screen->preview()->viewport()->repaint();
        EXPECT_LT(timer.elapsed(), answerMs);
        return screen;
    }
    // The longest text laid out as one document in the reading view.
    static qsizetype longestLayout(NoteScreen* screen)
    {
        NotePreview* preview = screen->preview();
        qsizetype longest = 0;
        for (int r = 0; r < preview->blocksModel()->rowCount() - 1; ++r) {
            const QModelIndex index = preview->blocksModel()->index(r);
            longest = std::max<qsizetype>(
                longest, preview->blockDelegate()->rendered(index).document().characterCount());
        }
        return longest;
    }
};

TEST_F(NoteReadingViewTest, LocalImagesKeepTheWindowAnswering)
{
    for (const char* body : {"![x](/dev/zero)", "![x](/etc/passwd)", "![x](file:///dev/zero)",
                             "a ![x](/dev/urandom) b\n\n![y][z]\n[z]: /dev/zero"}) {
        NoteScreen* screen = openAndPaint(QString::fromUtf8(body));
        ASSERT_NE(screen, nullptr);
        const QModelIndex first = screen->preview()->blocksModel()->index(0);
        EXPECT_TRUE(imagesIn(screen->preview()->blockDelegate()->rendered(first).document()).isEmpty());
        router.reset();
    }
}

TEST_F(NoteReadingViewTest, AMegabyteParagraphIsLaidOutInPiecesThatMapBackToTheText)
{
    QString body;
    for (int word = 0; body.size() < megabyte; ++word)
        body += QStringLiteral("w%1 ").arg(word);
    body += QStringLiteral("\n\n- [ ] after");
    NoteScreen* screen = openAndPaint(body);
    ASSERT_NE(screen, nullptr);
    NotePreview* preview = screen->preview();
    const auto& pieces = preview->blocksModel()->blocks();
    ASSERT_GT(pieces.size(), 100);
    EXPECT_LE(longestLayout(screen), 2100);

    // A tap on a piece edits where that piece stands in the stored text.
    // The second piece, painted below the first.
    const int row = 1;
    const QModelIndex index = preview->blocksModel()->index(row);
    const QModelIndex last = preview->blocksModel()->index(preview->blocksModel()->rowCount() - 1);
    ASSERT_TRUE(waitUntil([&] { return preview->visualRect(last).isValid(); }, 30000));
    preview->verticalScrollBar()->setValue(preview->verticalScrollBar()->value() +
                                           preview->visualRect(index).top());
    drainEvents();
    const QPoint inPiece = preview->visualRect(index).topLeft() + QPoint(4, 8);
    ASSERT_TRUE(preview->viewport()->rect().contains(inPiece)) << inPiece.y();
    const int hit = preview->indexAt(inPiece).row();
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, inPiece);
    drainEvents();
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(hit, row);
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->editor()->textCursor().position(), pieces[row].start);
    EXPECT_TRUE(body.sliced(pieces[row].start).startsWith(pieces[row].text));
    EXPECT_TRUE(pieces[row].text.startsWith(u'w'));
}

TEST_F(NoteReadingViewTest, PathologicalBodiesOpenWithoutHoldingTheWindow)
{
    const QList<std::pair<const char*, QString>> bodies{
        {"five megabytes in one paragraph", QStringLiteral("word ").repeated(megabyte)},
        {"an unclosed fence of a megabyte",
         QStringLiteral("```\n") + QStringLiteral("code line\n").repeated(megabyte / 10)},
        {"100k NUL characters", QString(100000, QChar(u'\0'))},
        {"50k backticks", QString(50000, QChar(u'`'))},
        {"50k spaced backticks", QStringLiteral("` ").repeated(25000)},
        {"a list nested 3,000 deep", QStringLiteral("- ").repeated(3000) + QStringLiteral("deep")},
        {"quotes nested 3,000 deep", QStringLiteral(">").repeated(3000) + QStringLiteral(" deep")},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        NoteScreen* screen = openAndPaint(body);
        ASSERT_NE(screen, nullptr);
        EXPECT_LE(longestLayout(screen), 2100);
        // The event loop keeps turning while the rest is measured in the background.
        QElapsedTimer turn;
        for (int i = 0; i < 5; ++i) {
            turn.start();
            QCoreApplication::processEvents();
            EXPECT_LT(turn.elapsed(), answerMs);
        }
        router.reset();
    }
}

TEST_F(NoteReadingViewTest, NestingPastReasonIsShownAsPlainText)
{
    const RenderedNoteBlock deep(QStringLiteral("- ").repeated(40) + QStringLiteral("deep"), 400, QFont());
    EXPECT_TRUE(deep.shownText().startsWith(QStringLiteral("- - - ")));
    const RenderedNoteBlock shallow(QStringLiteral("- - - shallow"), 400, QFont());
    EXPECT_FALSE(shallow.shownText().contains(u'-'));
}

TEST(NoteBlockPiecesTest, PiecesGoingOnNeverOpenAStructureAndCodeStaysCode)
{
    using Continues = notes::MarkdownBlock::Continues;
    for (const char* first :
         {"- [ ] not a box", "# not a heading", "    not code", "1. not a list", "> not a quote"}) {
        const RenderedNoteBlock text(QString::fromUtf8(first) + QStringLiteral("\nmore"), 400, QFont(),
                                     Continues::text);
        EXPECT_TRUE(text.checkboxes().empty()) << first;
        EXPECT_TRUE(text.shownText().trimmed().startsWith(QString::fromUtf8(first).trimmed())) << first;
    }
    const RenderedNoteBlock code(QStringLiteral("**not bold**\n- [ ] x"), 400, QFont(), Continues::code);
    EXPECT_EQ(code.shownText(), u"**not bold**\n- [ ] x");
    EXPECT_TRUE(code.checkboxes().empty());
    EXPECT_EQ(code.document().defaultFont().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

} // namespace
} // namespace tavrik::ui
