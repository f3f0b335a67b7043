/*
 * Drives the attachments bar as a user would, through its menu, chips and delete marks, and checks
 * the outcome in three places: the chips on screen, the rows in the local repository and the
 * requests that reached the test server. A replaced file dialog hands over paths the test set
 * beforehand, so a pick starts its upload inside the menu click. Everything after that is
 * asynchronous, which is why the tests wait for both the chip count and the end of the busy state
 * before they look at results.
 */
#include "attach_fixture.h"

#include "features/attachments/attachment_chip.h"
#include "features/attachments/attachment_image_viewer.h"
#include "features/attachments/attachment_rules.h"
#include "features/attachments/attachments_bar.h"
#include "features/attachments/attachments_controller.h"
#include "features/shared/progress_circle.h"
#include "features/shared/prompt_text.h"
#include "features/shared/toast.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <sys/stat.h>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

const QString taskId = QStringLiteral("task-1");

class AttachmentsBarTest : public test::AttachWindowTest {
protected:
    // A bar whose file dialog answers with the paths the test sets.
    AttachmentsBar* openBar()
    {
        return add(new AttachmentsBar(
            *appServices, taskId, std::nullopt,
            [this](QWidget*, bool images, AttachmentFilesHandler done) {
                pickedImages = images;
                done(pickAnswer);
            },
            nullptr));
    }
    // Entries go by position: 0 is Link, 1 is Images and 2 is File, the order the first test pins
    // down.
    void choose(AttachmentsBar* bar, int entry) { bar->attachMenu()->actions().at(entry)->trigger(); }
    AttachmentList stored()
    {
        auto query = repository().watchAttachments(std::nullopt, taskId);
        // A watched query has no value until its first result arrives; without this wait an unread
        // query would look like an empty list.
        waitUntil([&] { return query->value().has_value(); });
        return query->value().value_or(AttachmentList());
    }
    QStringList chipLabels(AttachmentsBar* bar)
    {
        QStringList labels;
        for (AttachmentChip* chip : bar->chips())
            labels << chip->label()->text();
        return labels;
    }
    QString toastText()
    {
        Toast* toast = Toast::current(&window);
        return toast ? toast->text() : QString();
    }

    QStringList pickAnswer;
    // Stays empty until the dialog is asked for, so comparing it with false also proves that the
    // dialog was opened.
    std::optional<bool> pickedImages;
};

TEST_F(AttachmentsBarTest, TheAttachMenuOffersLinkImagesAndFileInOrder)
{
    AttachmentsBar* bar = openBar();
    QStringList entries;
    for (QAction* action : bar->attachMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{"Link", "Images", "File (up to 25 MB)"}));
    EXPECT_EQ(bar->attachButton()->toolTip(), u"Attach");
    EXPECT_TRUE(bar->attachButton()->isVisible());
    EXPECT_FALSE(bar->spinner()->isVisible());
}

TEST_F(AttachmentsBarTest, ATypedLinkGetsHttpsAndItsHostAsTitle)
{
    AttachmentsBar* bar = openBar();
    choose(bar, 0);
    // The dialog is looked up among the window's children, so pending events run first to let it
    // appear.
    test::drainEvents();
    auto* prompt = window.findChild<PromptTextDialog*>();
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->windowTitle(), u"Add link");
    EXPECT_EQ(prompt->field()->placeholderText(), u"https://…");
    EXPECT_EQ(prompt->confirmButton()->text(), u"Add");
    QTest::keyClicks(prompt->field(), QStringLiteral("  example.org/docs?page=2 "));
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1; }));
    EXPECT_EQ(chipLabels(bar), QStringList{"example.org"});
    const AttachmentList rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].kind, u"link");
    EXPECT_EQ(rows[0].url, u"https://example.org/docs?page=2");
    EXPECT_EQ(rows[0].taskId, taskId);
    EXPECT_FALSE(rows[0].noteId.has_value());
}

TEST_F(AttachmentsBarTest, TypedLinksAreStoredAsTheRulesSay)
{
    struct Case {
        QString typed;
        std::optional<QString> url;
        QString title;
    };
    // With a blank inside the address the title is the whole address, not the host; a scheme that
    // was typed, such as ftp, is kept; text of blanks alone gives no link.
    const Case cases[] = {
        {"example.org/a b", "https://example.org/a b", "https://example.org/a b"},
        {"ftp://files.example.org/x", "ftp://files.example.org/x", "files.example.org"},
        {"   ", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        const auto link = linkFromText(c.typed);
        ASSERT_EQ(link.has_value(), c.url.has_value()) << c.typed.toStdString();
        if (!link)
            continue;
        EXPECT_EQ(link->url, *c.url) << c.typed.toStdString();
        EXPECT_EQ(link->title, c.title) << c.typed.toStdString();
    }
}

TEST_F(AttachmentsBarTest, APickedImageIsUploadedThenRecordedAndOpensInTheViewer)
{
    AttachmentsBar* bar = openBar();
    // The explicit length counts the 0x89 byte and the 14 characters after it, 15 in all, which is
    // the size expected in the row below. The content is no real image, so the upload must not
    // depend on decoding it.
    const QString photo = file(QStringLiteral("photo.png"), QByteArray("\x89PNG not really", 15));
    pickAnswer = {photo};
    choose(bar, 1);
    EXPECT_EQ(pickedImages, true);
    // No events have run since the click, so this sees the busy state before any answer from the
    // server can end it.
    EXPECT_TRUE(bar->spinner()->isVisible()) << "busy while uploading";
    EXPECT_FALSE(bar->attachButton()->isVisible());

    // The chip and the end of the busy state come from different sources, the stored row and the
    // controller, so neither is taken as proof of the other.
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1 && !bar->controller().isBusy(); }));
    EXPECT_TRUE(bar->attachButton()->isVisible());
    const AttachmentList rows = stored();
    ASSERT_EQ(rows.size(), 1u);
    const db::Attachment& row = rows[0];
    EXPECT_EQ(row.kind, u"image");
    EXPECT_EQ(row.title, u"photo.png");
    EXPECT_EQ(row.size, 15);
    ASSERT_TRUE(row.mediaId.has_value());
    // The row's media id is followed to both ends: first the server's own record, then the local
    // media item, and the address has to agree in all three.
    const auto media = server.row("media", row.mediaId->toStdString());
    ASSERT_TRUE(media.has_value()) << "the file reached the server's media store";
    EXPECT_EQ((*media)["kind"], "image");
    EXPECT_EQ(row.url, QString::fromStdString((*media)["url"].get<std::string>()));
    auto local = repository().watchMedia(*row.mediaId);
    // The outer optional tells whether the query has answered, the inner one whether the item
    // exists; both are needed before the address can be read.
    ASSERT_TRUE(waitUntil([&] { return local->value().has_value() && local->value()->has_value(); }));
    EXPECT_EQ((*local->value())->url, row.url);

    // This image has a media item, so the click opens the viewer inside the window instead of
    // handing an address to the browser.
    QTest::mouseClick(bar->chips().front(), Qt::LeftButton);
    test::drainEvents();
    auto* viewer = window.findChild<AttachmentImageViewer*>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    QTest::mouseClick(viewer->closeButton(), Qt::LeftButton);
    EXPECT_FALSE(viewer->isVisible());
}

TEST_F(AttachmentsBarTest, AFileOverTwentyFiveMegabytesIsRefusedBeforeAnyUpload)
{
    AttachmentsBar* bar = openBar();
    // The oversized file comes first, one byte past the limit, to show that a refusal skips that
    // file and goes on with the next. A failed upload, in contrast, ends the pick.
    pickAnswer = {file(QStringLiteral("huge.bin"), {}, maxAttachedFileBytes + 1),
                  file(QStringLiteral("notes.txt"), "a few words")};
    choose(bar, 2);
    EXPECT_EQ(pickedImages, false);
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1 && !bar->controller().isBusy(); }));
    EXPECT_EQ(server.requestCount("/media/"), 1) << "only the small file went up";
    EXPECT_EQ(chipLabels(bar), QStringList{"notes.txt"});
    EXPECT_EQ(stored()[0].kind, u"file");
    // The refusal was shown; the later upload's success shows nothing to replace it.
    EXPECT_EQ(toastText(), u"huge.bin is larger than 25 MB.");
}

TEST_F(AttachmentsBarTest, APipeADeviceOrAFolderIsRefusedWithItsReasonAndTheRestIsAttached)
{
    AttachmentsBar* bar = openBar();
    const QString pipe = temp.filePath(QStringLiteral("pipe.txt"));
    // Opening a pipe for reading blocks until a writer comes, and /dev/zero has no end, so the
    // kind of file has to be checked before any of its content is read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    pickAnswer = {pipe, QStringLiteral("/dev/zero"), temp.path(),
                  file(QStringLiteral("notes.txt"), "a few words")};
    QStringList messages;
    // The messages are collected from the signal because three refusals follow each other and the
    // toast helper gives just the current one.
    QObject::connect(&bar->controller(), &AttachmentsController::message, bar,
                     [&](const QString& text) { messages << text; });
    choose(bar, 2);
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1 && !bar->controller().isBusy(); }));
    const QString reason =
        QStringLiteral(" was not attached: only regular files can be attached, not folders, "
                       "devices or pipes.");
    // Each refusal names the last part of its path, so /dev/zero is reported as zero, and the
    // order is that of the pick.
    EXPECT_EQ(messages, (QStringList{"pipe.txt" + reason, "zero" + reason,
                                     QFileInfo(temp.path()).fileName() + reason}));
    EXPECT_EQ(server.requestCount("/media/"), 1) << "only the regular file went up";
    EXPECT_EQ(chipLabels(bar), QStringList{"notes.txt"});
}

TEST_F(AttachmentsBarTest, SizeLimitAppliesToFilesOnly)
{
    // The limit is inclusive: 25 * 1024 * 1024 is 26,214,400 bytes, which passes, and one byte
    // more does not. The second argument marks an image, and 100 MiB of image is let through.
    EXPECT_FALSE(exceedsAttachmentLimit(26'214'400, false));
    EXPECT_TRUE(exceedsAttachmentLimit(26'214'401, false));
    EXPECT_FALSE(exceedsAttachmentLimit(100LL * 1024 * 1024, true));
}

TEST_F(AttachmentsBarTest, AFailedUploadStopsThePickAndKeepsWhatWasAttached)
{
    AttachmentsBar* bar = openBar();
    // The empty file is not refused locally but sent, and the server turns it down. That makes two
    // requests, one for one.txt and one for empty.txt, and three.txt is dropped with the rest of
    // the pick.
    pickAnswer = {file(QStringLiteral("one.txt"), "first"), file(QStringLiteral("empty.txt"), {}),
                  file(QStringLiteral("three.txt"), "third")};
    choose(bar, 2);
    ASSERT_TRUE(waitUntil([&] { return !bar->controller().isBusy(); }));
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1; }));
    EXPECT_EQ(chipLabels(bar), QStringList{"one.txt"});
    EXPECT_EQ(server.requestCount("/media/"), 2) << "the third file is not sent";
    EXPECT_EQ(toastText(), u"The submitted file is empty.");
    EXPECT_TRUE(bar->attachButton()->isVisible());
}

TEST_F(AttachmentsBarTest, TheDeleteMarkRemovesTheAttachmentAtOnce)
{
    AttachmentsBar* bar = openBar();
    bar->controller().addLink(QStringLiteral("https://a.example"));
    // Waiting between the two additions fixes the order of the chips, so that position 0 is the
    // first link.
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1; }));
    bar->controller().addLink(QStringLiteral("https://b.example"));
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 2; }));
    // The widget itself is remembered, not its text: a bar that rebuilt all its chips after a
    // deletion would show the same label on a different object.
    AttachmentChip* kept = bar->chips().at(1);
    QTest::mouseClick(bar->chips().at(0)->deleteButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1; }));
    EXPECT_EQ(bar->chips().front(), kept) << "the other chip stays in place";
    EXPECT_EQ(chipLabels(bar), QStringList{"b.example"});
    EXPECT_EQ(stored().size(), 1u);
}

TEST_F(AttachmentsBarTest, OnlyWebAndMailAddressesAreHandedToTheBrowser)
{
    test::RecordingBrowser browser;
    AttachmentsBar* bar = openBar();
    // The rows are written straight to the repository, past the link dialog and the upload, to get
    // addresses and an empty title that the bar must cope with when they are already stored. Each
    // write is awaited so that the chips keep this order.
    await(appServices->write([](repo::Repository& r) {
        return r.createAttachment(QStringLiteral("link"), std::nullopt, taskId, QStringLiteral("Docs"),
                                  QStringLiteral("https://docs.example.org/a"));
    }));
    await(appServices->write([](repo::Repository& r) {
        return r.createAttachment(QStringLiteral("file"), std::nullopt, taskId, QString(),
                                  QStringLiteral("file:///etc/passwd"));
    }));
    // An image without a media item opens through its address like a file.
    await(appServices->write([](repo::Repository& r) {
        return r.createAttachment(QStringLiteral("image"), std::nullopt, taskId, QStringLiteral("Photo"),
                                  QStringLiteral("smb://host/photo.png"));
    }));
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 3; }));
    EXPECT_EQ(chipLabels(bar), (QStringList{"Docs", "file:///etc/passwd", "Photo"}))
        << "an empty title shows the address";

    QTest::mouseClick(bar->chips().at(0), Qt::LeftButton);
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl("https://docs.example.org/a")});
    QTest::mouseClick(bar->chips().at(1), Qt::LeftButton);
    // The recorder hears http, https and mailto alone, so for the file and smb addresses the toast
    // is what shows the refusal. It names the chip's label: the address when the title is empty,
    // otherwise the title.
    EXPECT_EQ(toastText(), u"Could not open file:///etc/passwd");
    QTest::mouseClick(bar->chips().at(2), Qt::LeftButton);
    EXPECT_EQ(toastText(), u"Could not open Photo");
    EXPECT_EQ(browser.opened.size(), 1);
    EXPECT_FALSE(window.findChild<AttachmentImageViewer*>());
}

TEST_F(AttachmentsBarTest, ANoteBarListsTheNotesAttachmentsOnly)
{
    // One row belongs to a note and the other to a task. Both are stored before the bar opens, so
    // a bar that ignored the owner would show two chips.
    await(appServices->write([](repo::Repository& r) {
        return r.createAttachment(QStringLiteral("link"), QStringLiteral("note-1"), std::nullopt,
                                  QStringLiteral("Of the note"), QStringLiteral("https://n.example"));
    }));
    await(appServices->write([](repo::Repository& r) {
        return r.createAttachment(QStringLiteral("link"), std::nullopt, taskId, QStringLiteral("Of the task"),
                                  QStringLiteral("https://t.example"));
    }));
    auto* bar = add(new AttachmentsBar(*appServices, std::nullopt, QStringLiteral("note-1")));
    ASSERT_TRUE(waitUntil([&] { return bar->chips().size() == 1; }));
    EXPECT_EQ(chipLabels(bar), QStringList{"Of the note"});
}

} // namespace
} // namespace tavrik::ui
