/*
 * Renders note bodies for reading and checks their pictures, their size limits and their layout.
 * The picture tests lay a block out once, which asks NoteImages for its pictures, wait for the
 * `arrived` signal, and lay out a second block to see the picture or a link with the reason it
 * failed. Downloads run against a local server, with time-outs on fake timers that the test moves
 * by hand. The later tests open whole notes or a bare NotePreview with huge or deeply nested
 * bodies and check that layout is cut into bounded pieces, maps back to the text and settles.
 */
#include "debug_log.h"
#include "fake_timers.h"
#include "hang_guard.h"
#include "local_http_server.h"
#include "note_screen_fixture.h"
#include "trickled_answer.h"

#include "data/media/media_cache.h"
#include "features/notes/note_image_failure.h"
#include "features/notes/note_block_render.h"
#include "features/notes/note_editor.h"
#include "features/notes/note_images.h"
#include "features/notes/note_preview.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFontDatabase>
#include <QImage>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextFragment>

namespace tavrik::ui {
namespace {

using namespace std::chrono_literals;
using test::drainEvents;
using test::waitUntil;

// Compared with QString sizes, so it counts characters: 1,048,576 of them.
constexpr qsizetype megabyte = 1024 * 1024;

// The images a document holds, by their names.
QStringList imagesIn(const QTextDocument& document)
{
    // Walks the document as it was laid out, not the Markdown, so a picture turned into a link
    // does not appear here.
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names << it.fragment().charFormat().toImageFormat().name();
        }
    }
    return names;
}

// The file name is fixed, so a second call with the same directory replaces the first picture.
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
    // Records the address and then fails, so a local path handed to the fetch by mistake shows up
    // in the list checked at the end.
    images.setFetch([&fetched](http::HttpClient&, const QString& address) {
        fetched << address;
        return QtFuture::makeExceptionalFuture<QString>(std::make_exception_ptr(std::runtime_error("none")));
    });
    const QString fileUrl = QUrl::fromLocalFile(path).toString();
    // The same file as a bare path, a file URL, in angle brackets, by reference and amid text,
    // then an address of another scheme and one of a resource built into Qt.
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
        // Five pixels in is enough to land on a link that starts the line; in the body that starts
        // with "before", 60 pixels pass over that word first.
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
    // Answers at once with the path of a local file, 300 by 150 pixels, in the way a finished
    // download would.
    images.setFetch([&fetched, path](http::HttpClient&, const QString& address) {
        fetched << address;
        return QtFuture::makeReadyFuture(path);
    });
    const QString body = QStringLiteral("![web](https://example.org/a.png)");
    // Listening before the first layout starts the fetch, which may finish before the next line runs.
    QSignalSpy arrived(&images, &NoteImages::arrived);
    const RenderedNoteBlock waiting(body, 400, QFont(), notes::MarkdownBlock::Continues::no, &images);
    EXPECT_EQ(imagesIn(waiting.document()), QStringList{QStringLiteral("https://example.org/a.png")});
    EXPECT_LT(waiting.height(), 100);
    // wait() sees only signals still to come, so one that has already arrived is looked for first.
    ASSERT_TRUE(arrived.count() > 0 || arrived.wait(5000));

    const RenderedNoteBlock shown(body, 400, QFont(), notes::MarkdownBlock::Continues::no, &images);
    // At 400 pixels the picture fits and keeps its full height of 150.
    EXPECT_GE(shown.height(), 150);
    // Wider than the text, it is fitted to it.
    const RenderedNoteBlock narrow(body, 150, QFont(), notes::MarkdownBlock::Continues::no, &images);
    // Fitted to a width of 150, the picture is 75 pixels high. A height of 150 or more would mean
    // that it was cut off and not scaled.
    EXPECT_GE(narrow.height(), 70);
    EXPECT_LT(narrow.height(), 120);
    // Three blocks have asked for this address by now, and one fetch served them all.
    EXPECT_EQ(fetched, QStringList{QStringLiteral("https://example.org/a.png")});
    // An address without a host gives no picture and, as the next line shows, starts no fetch
    // either.
    EXPECT_FALSE(images.image(QUrl(QStringLiteral("http:///a.png"))));
    EXPECT_EQ(fetched.size(), 1);
}

// A real PNG made in memory, 30 pixels high, which the height check on the small picture relies
// on.
std::string pictureBytes()
{
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes.toStdString();
}

// Pictures of a note served by a hostile web server, fetched through the media cache over the pictures'
// own client, whose timers never fire by themselves.
class NoteImageDownloads : public testing::Test {
protected:
    NoteImageDownloads()
    {
        server.on("GET", "/small.png", [](const auto&, httplib::Response& response) {
            response.set_content(pictureBytes(), "image/png");
        });
        // Sent in chunks with no length announced, so the limit can only be noticed by counting
        // what arrives. It ends when a write fails because the client has gone.
        server.on("GET", "/endless.png", [](const auto&, httplib::Response& response) {
            response.set_chunked_content_provider("image/png", [](size_t, httplib::DataSink& sink) {
                static const std::string piece(64 * 1024, 'e');
                return sink.write(piece.data(), piece.size());
            });
        });
        // Announces one byte more than the limit, the smallest size that is too large.
        server.on("GET", "/oversize.png", [](const auto&, httplib::Response& response) {
            response.set_content_provider(media::MediaCache::noteImageLimit + 1, "image/png",
                                          [](size_t, size_t length, httplib::DataSink& sink) {
                                              // `length` is what remains of the announced size;
                                              // the last piece is cut to it so that no more is
                                              // sent than was announced.
                                              const std::string piece(std::min<size_t>(length, 1024), 'o');
                                              return sink.write(piece.data(), piece.size());
                                          });
        });
        server.on("GET", "/trickled.png", [this](const auto&, auto& response) { trickled.answer(response); });
        // Says how long it is, then sends nothing until the test ends.
        server.on("GET", "/silent.png", [this](const auto&, httplib::Response& response) {
            // The false ends the response once the release has come, far short of the 1000 bytes
            // announced.
            response.set_content_provider(1000, "image/png", [this](size_t, size_t, httplib::DataSink&) {
                server.waitForRelease();
                return false;
            });
        });
        server.on("GET", "/loop.png",
                  [](const auto&, auto& response) { response.set_redirect("/loop.png"); });
        server.on("GET", "/elsewhere.png",
                  [](const auto&, auto& response) { response.set_redirect("ftp://127.0.0.1/a.png"); });
        // The error page has a body of its own, which must be neither shown nor kept as a picture.
        server.on("GET", "/missing.png", [](const auto&, httplib::Response& response) {
            response.status = 404;
            response.set_content("<html>gone</html>", "text/html");
        });
        // The type claims a picture, so only decoding the bytes can tell that it is none.
        server.on("GET", "/text.png", [](const auto&, httplib::Response& response) {
            response.set_content("not a picture", "image/png");
        });
        server.on("GET", "/empty.png",
                  [](const auto&, httplib::Response& response) { response.set_content("", "image/png"); });
        server.on("GET", "/gzipped.png", [](const auto&, httplib::Response& response) {
            response.set_header("Content-Encoding", "gzip");
            // The length is passed because the fourth byte is zero, where the constructor for
            // plain C strings would stop. It counts four header bytes, 19 of text and the
            // literal's closing zero.
            response.set_content(std::string("\x1f\x8b\x08\x00not deflated at all", 24), "image/png");
        });
        // Started after all the routes above are in place, so no request can come in ahead of its
        // handler.
        server.start();
        images = std::make_unique<NoteImages>(nullptr, &timers);
        // The client comes from NoteImages and so runs on the fake timers; the copies go into the
        // fixture's own directory, where filesLeft() can see them.
        images->setFetch([this](http::HttpClient& web, const QString& address) {
            return fetchNoteImage(web, dir.path(), address);
        });
        images->setDescribe(
            [this](const NoteImageFailure& failure) { return noteImageFailureText(*english, failure); });
    }
    // Frees a handler still blocked in /silent.png before the members are destroyed, the server
    // among them.
    ~NoteImageDownloads() override { server.release(); }

    QString address(const char* path) const { return server.origin() + QString::fromLatin1(path); }
    static QString bodyOf(const QString& url) { return QStringLiteral("![photo](%1)").arg(url); }
    // The block of one picture laid out once, which asks for it.
    void ask(const QString& url)
    {
        // The block is dropped right after its layout; the request goes on in `images`, which
        // outlives it.
        const RenderedNoteBlock asking(bodyOf(url), 400, QFont(), notes::MarkdownBlock::Continues::no,
                                       images.get());
        EXPECT_GT(asking.height(), 0);
    }
    std::unique_ptr<RenderedNoteBlock> shown(const QString& url)
    {
        return std::make_unique<RenderedNoteBlock>(bodyOf(url), 400, QFont(),
                                                   notes::MarkdownBlock::Continues::no, images.get());
    }
    // The block of one picture, laid out once to ask for it and again after it arrived or failed.
    std::unique_ptr<RenderedNoteBlock> shownAfterFetch(const QString& url)
    {
        // The spy is in place before the request is made, so an answer that comes at once is not
        // missed. The signal comes for a failure as well as for a picture.
        QSignalSpy arrived(images.get(), &NoteImages::arrived);
        ask(url);
        EXPECT_TRUE(arrived.count() > 0 || arrived.wait(30000));
        return shown(url);
    }
    // Checks that the block shows the picture as its link followed by the reason.
    static void expectLinkWithReason(const RenderedNoteBlock& block, const QString& url,
                                     const QString& reason)
    {
        EXPECT_TRUE(imagesIn(block.document()).isEmpty());
        // "photo" is the alternative text that bodyOf() gives each picture, so too large a picture
        // reads "photo (reason)".
        EXPECT_EQ(block.shownText(), QStringLiteral("photo (%1)").arg(reason));
        const QPointF onLink =
            block.document().documentLayout()->blockBoundingRect(block.document().begin()).topLeft() +
            QPointF(5, 5);
        EXPECT_EQ(block.linkAt(onLink), url);
    }
    // Hidden files are listed as well, so a partial copy under a dotted name would not go
    // unnoticed.
    QStringList filesLeft() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    // The order matters at the end: `images`, declared last, is destroyed first, while the timers,
    // directory and server that its downloads use still exist.
    test::LocalHttpServer server;
    test::TrickledAnswer trickled;
    test::FakeTimerFactory timers;
    QTemporaryDir dir;
    const std::unique_ptr<AppLocalizations> english = lookupAppLocalizations(QStringLiteral("en"));
    std::unique_ptr<NoteImages> images;
};

TEST_F(NoteImageDownloads, PicturesPastTheSizeLimitShowAsTheirLinkWithWhyAndLeaveNoFile)
{
    for (const char* path : {"/endless.png", "/oversize.png"}) {
        SCOPED_TRACE(path);
        const QString url = address(path);
        expectLinkWithReason(*shownAfterFetch(url), url, english->noteImageTooLarge());
    }
    // The signal may come before the partial copy is removed, so the directory is watched until it
    // is empty.
    EXPECT_TRUE(test::waitUntil([&] { return filesLeft().isEmpty(); }))
        << filesLeft().join(u' ').toStdString();

    // A picture within the limit is streamed to its copy and shown.
    const auto small = shownAfterFetch(address("/small.png"));
    EXPECT_FALSE(imagesIn(small->document()).isEmpty());
    EXPECT_GE(small->height(), 30);
    // The finished copy of the small picture is the one file that stays.
    EXPECT_EQ(filesLeft().size(), 1);
}

TEST_F(NoteImageDownloads, EveryFailedPictureShowsAsItsLinkWithTheTrueReason)
{
    int closedPort = 0;
    {
        // Listening on port 0 has the system pick a free port. The server closes at the end of
        // this scope, which leaves a port that nobody answers on.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        closedPort = closed.serverPort();
    }
    const QString notAPicture = english->noteImageUnreadable();
    const std::vector<std::pair<QString, QString>> cases{
        {address("/loop.png"), english->noteImageRedirectLoop()},
        {address("/elsewhere.png"), english->noteImageAddressRefused()},
        {address("/missing.png"), english->noteImageServerError(404)},
        {address("/text.png"), notAPicture},
        {address("/empty.png"), notAPicture},
        {address("/gzipped.png"), notAPicture},
        {QStringLiteral("http://127.0.0.1:%1/a.png").arg(closedPort), english->noteImageConnectionFailed()},
    };
    for (const auto& [url, reason] : cases) {
        SCOPED_TRACE(url.toStdString());
        expectLinkWithReason(*shownAfterFetch(url), url, reason);
    }
    // The cases above compare with the same lookup that produces the text, so the wording and the
    // place of the number are fixed here once.
    EXPECT_EQ(english->noteImageServerError(404), u"the image's server answered HTTP 404");
    // Nothing that is no picture is kept, so the next showing asks again.
    EXPECT_TRUE(test::waitUntil([&] { return filesLeft().isEmpty(); }))
        << filesLeft().join(u' ').toStdString();
}

TEST_F(NoteImageDownloads, APictureThatStallsOrTricklesEndsAtItsTimeOutAndSaysWhich)
{
    const QString silent = address("/silent.png");
    // Not shownAfterFetch(), which waits in real time: this request ends only when the fake timers
    // are moved.
    ask(silent);
    ASSERT_TRUE(test::waitUntil([&] { return server.countOf("/silent.png") == 1; }));
    QSignalSpy arrived(images.get(), &NoteImages::arrived);
    // The time-out between bytes is armed once the request is seen to leave, which may come a little
    // later.
    ASSERT_TRUE(test::waitUntil([&] {
        // Moved a second at each look and not in one jump, which could pass before the time-out is
        // armed and so would not count towards it.
        timers.advance(1s);
        return arrived.count() > 0;
    }));
    // The two seconds leave room for steps taken before the time-out was armed.
    EXPECT_LE(timers.now(), NoteImages::timeouts.receive.value() + 2s);
    expectLinkWithReason(*shown(silent), silent, english->noteImageStalled());

    const QString slow = address("/trickled.png");
    // The clock has already moved for the silent picture, so the total is measured from here.
    const auto asked = timers.now();
    ask(slow);
    // The spy already holds the silent picture's signal, so the slow one's is the second. Bytes
    // keep coming between the steps, which leaves the limit on the whole download to end it.
    ASSERT_TRUE(trickled.stepUntil(
        timers, 20s, [&] { return arrived.count() > 1; }, 10min));
    EXPECT_EQ(timers.now() - asked, NoteImages::timeouts.total.value());
    expectLinkWithReason(*shown(slow), slow, english->noteImageTooSlow());
    EXPECT_TRUE(test::waitUntil([&] { return filesLeft().isEmpty(); }));
}

TEST_F(NoteImageDownloads, ClosingWhatShowsAPictureEndsItsDownloadAndLeavesNoFile)
{
    test::DebugLog log;
    ask(address("/trickled.png"));
    // Some bytes must have gone out first, so that it is a running download that gets closed and
    // not one still connecting.
    ASSERT_TRUE(test::waitUntil([&] { return trickled.bytesSent() > 10; }));
    // Destroying the owner of the downloads is what closing the view comes down to here; nothing
    // else tells the download to stop.
    images.reset();
    const qint64 sent = trickled.bytesSent();
    // The server finds the client gone at its next bytes.
    EXPECT_TRUE(test::waitUntil([&] { return trickled.hungUp(); }));
    // A few bytes may slip out before the server notices; a download that went on would pass this
    // margin.
    EXPECT_LT(trickled.bytesSent(), sent + 100);
    EXPECT_TRUE(test::waitUntil([&] { return filesLeft().isEmpty(); }));
    // Closing is the user's doing and no failure, so it must not be logged as one.
    EXPECT_TRUE(log.linesStartingWith("note image").isEmpty()) << log.lines().join('\n').toStdString();
}

class NoteReadingViewTest : public test::NoteScreenFixture {
protected:
    // Opens the note and paints its first blocks; only a hang fails on time, what is laid out is checked
    // by its size.
    NoteScreen* openAndPaint(const QString& body)
    {
        const db::Note note = makeNote(QStringLiteral("n"), body);
        QElapsedTimer timer;
        timer.start();
        NoteScreen* screen = openNote(note.id);
        // The null is passed on for the caller to assert on, as an assertion that returns cannot
        // stand in a function with a result.
        if (!screen)
            return nullptr;
        // repaint() paints before it returns, so the layout of the visible blocks falls within the
        // measured time.
        screen->preview()->viewport()->repaint();
        EXPECT_LT(timer.elapsed(), test::hangGuardMs);
        return screen;
    }
    // The longest text laid out as one document in the reading view.
    static qsizetype longestLayout(NoteScreen* screen)
    {
        NotePreview* preview = screen->preview();
        qsizetype longest = 0;
        for (int r = 0; r < preview->blocksModel()->rowCount() - 1; ++r) {
            const QModelIndex index = preview->blocksModel()->index(r);
            // Asks the delegate for each row's document, so rows outside the window are measured
            // as well as painted ones.
            longest = std::max<qsizetype>(
                longest, preview->blockDelegate()->rendered(index).document().characterCount());
        }
        return longest;
    }
};

TEST_F(NoteReadingViewTest, LocalImagesKeepTheWindowAnswering)
{
    // Devices such as /dev/zero have no end: reading one as a picture would hang or fill the
    // memory and not simply fail.
    for (const char* body : {"![x](/dev/zero)", "![x](/etc/passwd)", "![x](file:///dev/zero)",
                             "a ![x](/dev/urandom) b\n\n![y][z]\n[z]: /dev/zero"}) {
        NoteScreen* screen = openAndPaint(QString::fromUtf8(body));
        ASSERT_NE(screen, nullptr);
        const QModelIndex first = screen->preview()->blocksModel()->index(0);
        EXPECT_TRUE(imagesIn(screen->preview()->blockDelegate()->rendered(first).document()).isEmpty());
        // Closes the screen before the next note is opened.
        router.reset();
    }
}

TEST_F(NoteReadingViewTest, AMegabyteParagraphIsLaidOutInPiecesThatMapBackToTheText)
{
    QString body;
    // Each word carries its own number, "w0 w1 w2", so a stretch of the text shows where it
    // belongs and a wrong mapping cannot match by chance.
    for (int word = 0; body.size() < megabyte; ++word)
        body += QStringLiteral("w%1 ").arg(word);
    body += QStringLiteral("\n\n- [ ] after");
    NoteScreen* screen = openAndPaint(body);
    ASSERT_NE(screen, nullptr);
    NotePreview* preview = screen->preview();
    const auto& pieces = preview->blocksModel()->blocks();
    // With at most 2100 characters to a layout, this text needs about 500 pieces, so the bound of
    // 100 is a loose one.
    ASSERT_GT(pieces.size(), 100);
    EXPECT_LE(longestLayout(screen), 2100);

    // A tap on a piece edits where that piece stands in the stored text.
    // The second piece, painted below the first.
    const int row = 1;
    const QModelIndex index = preview->blocksModel()->index(row);
    const QModelIndex last = preview->blocksModel()->index(preview->blocksModel()->rowCount() - 1);
    // The last row has a place only once the rows before it are measured. Scrolling earlier could
    // aim at a position that still shifts.
    ASSERT_TRUE(waitUntil([&] { return preview->visualRect(last).isValid(); }, 30000));
    // Adding the row's distance from the top of the window to the scroll value brings the row to
    // the top: at value 0 with the row 700 pixels down, it becomes 700.
    preview->verticalScrollBar()->setValue(preview->verticalScrollBar()->value() +
                                           preview->visualRect(index).top());
    drainEvents();
    const QPoint inPiece = preview->visualRect(index).topLeft() + QPoint(4, 8);
    ASSERT_TRUE(preview->viewport()->rect().contains(inPiece)) << inPiece.y();
    // Taken before the click, which switches the screen to editing; it is asserted before the
    // caret so that a missed row is not mistaken for a wrong mapping.
    const int hit = preview->indexAt(inPiece).row();
    QTest::mouseClick(preview->viewport(), Qt::LeftButton, {}, inPiece);
    drainEvents();
    advance(std::chrono::milliseconds(1));
    ASSERT_EQ(hit, row);
    ASSERT_TRUE(screen->isEditing());
    EXPECT_EQ(screen->editor()->textCursor().position(), pieces[row].start);
    // The piece must be found word for word in the stored body at the start it records, which
    // makes that start usable as a caret position.
    EXPECT_TRUE(body.sliced(pieces[row].start).startsWith(pieces[row].text));
    EXPECT_TRUE(pieces[row].text.startsWith(u'w'));
}

TEST_F(NoteReadingViewTest, PathologicalBodiesOpenWithoutHoldingTheWindow)
{
    // Each body strains one thing: sheer length, a fence that is not closed, characters with no
    // shape, runs of delimiters, or nesting. The first repeats five characters a megabyte of
    // times.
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
        // The event loop keeps turning while the rest is measured in the background: every turn ends.
        QElapsedTimer turn;
        // Each turn is timed by itself, so one long block of the event loop cannot hide in an
        // average.
        for (int i = 0; i < 5; ++i) {
            turn.start();
            QCoreApplication::processEvents();
            EXPECT_LT(turn.elapsed(), test::hangGuardMs);
        }
        router.reset();
    }
}

// Counts the times a widget changed its width.
class WidthChanges final : public QObject {
public:
    explicit WidthChanges(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;

protected:
    // Only watches: returning false lets the widget handle the event as usual.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const auto* resize = static_cast<QResizeEvent*>(event);
            // The comparison adds 1 or 0, so a resize that changes the height alone is not
            // counted.
            count += resize->size().width() != resize->oldSize().width();
        }
        return false;
    }
};

// If the bar took its room from the text, its coming would wrap the blocks anew, and the new
// heights could send it away again.
TEST(NotePreviewWidthTest, TheScrollBarComingOrGoingKeepsTheWidthBlocksAreLaidOutAt)
{
    NotePreview preview;
    preview.resize(420, 300);
    preview.show();
    const QString first =
        QStringLiteral("A first paragraph that wraps over a few lines of the reading view.");
    preview.setText(first, QStringLiteral("empty"), QStringLiteral("hint"));
    test::drainEvents();
    ASSERT_FALSE(preview.verticalScrollBar()->isVisible());
    // Reads the width from the row's current document at each call, so the second reading reflects
    // the layout after the bar has come.
    const auto firstWidth = [&preview] {
        return preview.blockDelegate()->rendered(preview.blocksModel()->index(0)).document().textWidth();
    };
    const qreal width = firstWidth();

    // The first paragraph is the same as before, followed by 60 more that cannot fit into 300
    // pixels, so only the bar could make its width differ.
    preview.setText(first + QStringLiteral("\n\nmore").repeated(60), QStringLiteral("empty"),
                    QStringLiteral("hint"));
    ASSERT_TRUE(test::waitUntil([&] { return preview.verticalScrollBar()->isVisible(); }));
    test::drainEvents();
    EXPECT_EQ(firstWidth(), width);
}

TEST(NotePreviewWidthTest, ABodyOfCombiningMarksSettlesItsLayout)
{
    const QList<std::pair<const char*, QString>> bodies{
        {"100k marks on one letter", QStringLiteral("a") + QString(100000, QChar(0x0301))},
        {"a megabyte of marked words", QStringLiteral("e\u0301\u0302\u0303 ").repeated(megabyte / 5)},
    };
    for (const auto& [name, body] : bodies) {
        SCOPED_TRACE(name);
        NotePreview preview;
        preview.resize(500, 400);
        preview.show();
        // Attached after the preview is shown and before the text is set, so what it counts comes
        // from laying out this body.
        WidthChanges changes(preview.viewport());
        preview.setText(body, QStringLiteral("empty"), QStringLiteral("hint"));
        const auto turn = [] {
            for (int i = 0; i < 20; ++i)
                QCoreApplication::processEvents();
        };
        turn();
        // The width may change up to twice while the layout finds its form. The second round of
        // turns must add nothing, or the layout would be swinging between two widths.
        const int settled = changes.count;
        turn();
        EXPECT_LE(settled, 2);
        EXPECT_EQ(changes.count, settled);
    }
}

TEST_F(NoteReadingViewTest, NestingPastReasonIsShownAsPlainText)
{
    // Forty levels are too many to be built as lists, so the dashes stay in the text; the three
    // levels below become real lists, whose markers are not part of the shown text.
    const RenderedNoteBlock deep(QStringLiteral("- ").repeated(40) + QStringLiteral("deep"), 400, QFont());
    EXPECT_TRUE(deep.shownText().startsWith(QStringLiteral("- - - ")));
    const RenderedNoteBlock shallow(QStringLiteral("- - - shallow"), 400, QFont());
    EXPECT_FALSE(shallow.shownText().contains(u'-'));
}

TEST(NoteBlockPiecesTest, PiecesGoingOnNeverOpenAStructureAndCodeStaysCode)
{
    using Continues = notes::MarkdownBlock::Continues;
    // Each of these would open a structure at the start of a block. Here it merely happens to
    // stand where a long paragraph was cut, so it has to read as text.
    for (const char* first :
         {"- [ ] not a box", "# not a heading", "    not code", "1. not a list", "> not a quote"}) {
        const RenderedNoteBlock text(QString::fromUtf8(first) + QStringLiteral("\nmore"), 400, QFont(),
                                     Continues::text);
        EXPECT_TRUE(text.checkboxes().empty()) << first;
        // Both sides are trimmed because the indented case begins with spaces, which need not
        // survive in a paragraph.
        EXPECT_TRUE(text.shownText().trimmed().startsWith(QString::fromUtf8(first).trimmed())) << first;
    }
    // A piece cut from code keeps its marks as written and its fixed-width font, though the fence
    // that opened it is not in its own text.
    const RenderedNoteBlock code(QStringLiteral("**not bold**\n- [ ] x"), 400, QFont(), Continues::code);
    EXPECT_EQ(code.shownText(), u"**not bold**\n- [ ] x");
    EXPECT_TRUE(code.checkboxes().empty());
    EXPECT_EQ(code.document().defaultFont().family(),
              QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
}

} // namespace
} // namespace tavrik::ui
