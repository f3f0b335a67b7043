/*
 * Follows the public link dialog through creating, copying, opening and withdrawing a link,
 * against a test server that can be told to fail or to lose its answers. The dialog shows what its
 * controller knows, and the controller learns it from the server, so most tests compare three
 * views of the same link: the widgets, the controller and a list fetched separately through the
 * API. Faults are narrowed by path, method and count, which decides whether the first read, the
 * creation or the withdrawal is hit; clearFaults() ends them.
 */
#include "attach_fixture.h"

#include "features/sharing/public_link_controller.h"
#include "features/sharing/public_link_dialog.h"
#include "features/shared/toast.h"
#include "platform/uuid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

class PublicLinkDialogTest : public test::AttachWindowTest {
protected:
    PublicLinkDialogTest()
    {
        // The item to be shared exists on the server under the id that open() uses by default.
        server.seedRow(user.id, "task", {{"id", "t-1"}, {"title", "Buy milk"}, {"description", ""}});
        // These tests do not go through add(), which shows the window in the others.
        window.show();
    }
    // Returns while the first read may still be running, so a test waits for loaded() before it
    // checks what the dialog shows.
    PublicLinkDialog* open(const QString& id = QStringLiteral("t-1"))
    {
        closed = showPublicLinkDialog(&window, *appServices, id, QStringLiteral("task"),
                                      QStringLiteral("Buy milk"));
        test::drainEvents();
        auto* dialog = window.findChild<PublicLinkDialog*>();
        EXPECT_TRUE(dialog && dialog->isVisible());
        return dialog;
    }
    // Tells that the first read has ended, not that it succeeded: a failed one counts as loaded
    // too.
    bool loaded(PublicLinkDialog* dialog) { return !dialog->controller().isLoading(); }
    std::vector<Json> linksOnServer()
    {
        // Asks the server afresh instead of the controller. The request passes through the same
        // faults, so it is usable during a fault just when that fault leaves reading alone.
        return await(api().listPublicLinks(QStringLiteral("task"), QStringLiteral("t-1")));
    }

    // Finishes when the dialog is closed, not when a link is made or withdrawn.
    QFuture<void> closed;
};

TEST_F(PublicLinkDialogTest, CreatesCopiesAndWithdrawsTheLink)
{
    test::RecordingBrowser browser;
    PublicLinkDialog* dialog = open();
    EXPECT_EQ(dialog->windowTitle(), u"Public link — Buy milk");
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog); }));
    EXPECT_TRUE(dialog->notShared()->isVisible());
    EXPECT_EQ(dialog->notShared()->text(), u"Not shared publicly yet.");
    ASSERT_TRUE(dialog->createButton()->isVisible());
    EXPECT_FALSE(dialog->copyButton()->isVisible());

    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    // Checked before any events run, so the button has to be disabled by the click itself and not
    // by the answer.
    EXPECT_FALSE(dialog->createButton()->isEnabled()) << "busy while the request runs";
    ASSERT_TRUE(
        waitUntil([&] { return dialog->controller().link().has_value() && !dialog->controller().isBusy(); }));
    const std::vector<Json> links = linksOnServer();
    ASSERT_EQ(links.size(), 1u);
    const QString url = QString::fromStdString(links[0]["url"].get<std::string>());
    EXPECT_EQ(dialog->address()->toPlainText(), url);
    EXPECT_TRUE(dialog->copyButton()->isVisible());
    EXPECT_FALSE(dialog->createButton()->isVisible());
    EXPECT_FALSE(dialog->notShared()->isVisible());

    QTest::mouseClick(dialog->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), url);
    // The toast belongs to the dialog, not to the window behind it, so it is looked up there.
    ASSERT_TRUE(Toast::current(dialog));
    EXPECT_EQ(Toast::current(dialog)->text(), u"Link copied");
    QTest::mouseClick(dialog->openButton(), Qt::LeftButton);
    EXPECT_EQ(browser.opened, QList<QUrl>{QUrl(url)});

    QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
    // The link going away and the end of the busy state are awaited together, since the buttons
    // checked below depend on both.
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().link() && !dialog->controller().isBusy(); }));
    EXPECT_TRUE(linksOnServer().empty());
    EXPECT_TRUE(dialog->notShared()->isVisible());
    EXPECT_TRUE(dialog->createButton()->isVisible());

    EXPECT_FALSE(closed.isFinished());
    QTest::mouseClick(dialog->closeButton(), Qt::LeftButton);
    EXPECT_TRUE(closed.isFinished());
}

TEST_F(PublicLinkDialogTest, AnExistingLinkIsShownAtOnce)
{
    // Made through the API before the dialog opens, so the dialog has to find it with its first
    // read.
    const Json link =
        await(api().createPublicLink(QStringLiteral("task"), QStringLiteral("t-1"), newUuidV4()));
    PublicLinkDialog* dialog = open();
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog); }));
    EXPECT_EQ(dialog->address()->toPlainText(), QString::fromStdString(link["url"].get<std::string>()));
    EXPECT_FALSE(dialog->createButton()->isVisible());
    EXPECT_FALSE(dialog->errorLine()->isVisible());
}

TEST_F(PublicLinkDialogTest, ServerFailuresShowTheirTextAndEndBusy)
{
    // No method is named, so reading and creating both fail until the faults are cleared.
    server.respondWith(503, {{"detail", "Down for maintenance"}}, {.pathPrefix = "/public-links/"});
    PublicLinkDialog* dialog = open();
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog); }));
    EXPECT_TRUE(dialog->errorLine()->isVisible());
    EXPECT_EQ(dialog->errorLine()->text(), u"Down for maintenance");
    EXPECT_FALSE(dialog->notShared()->isVisible()) << "a failed read does not tell that nothing is shared";
    ASSERT_TRUE(dialog->createButton()->isVisible());

    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->errorLine()->isVisible()) << "a new attempt clears the old error";
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    // Creating reads the existing links before it sends anything, so the text may come from either
    // request; what counts is that it is shown and the button works again.
    EXPECT_EQ(dialog->errorLine()->text(), u"Down for maintenance");
    EXPECT_TRUE(dialog->createButton()->isEnabled());
    EXPECT_FALSE(dialog->controller().link().has_value());

    server.clearFaults();
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->controller().link().has_value(); }));
    EXPECT_FALSE(dialog->errorLine()->isVisible());
}

TEST_F(PublicLinkDialogTest, CreatingAgainAfterAFailureAsksForTheSameLink)
{
    PublicLinkDialog* dialog = open();
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog); }));
    // Just one POST fails. The first read and the read that comes before creating get through, so
    // the error belongs to the creation itself.
    server.respondWith(503, {{"detail", "Down for maintenance"}},
                       {.pathPrefix = "/public-links/", .method = "POST", .times = 1});
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    ASSERT_EQ(dialog->errorLine()->text(), u"Down for maintenance");

    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return dialog->controller().link().has_value(); }));
    std::vector<std::string> sentIds;
    for (const auto& request : server.requests()) {
        // The server's log also holds the reads of the same path, so the method has to be compared
        // as well.
        if (request.method == "POST" && request.route == "/public-links/")
            sentIds.push_back(Json::parse(request.body).value("id", ""));
    }
    ASSERT_EQ(sentIds.size(), 2u);
    // A missing id is read as an empty string, and two of those would be equal; this check keeps
    // the comparison below from passing that way.
    EXPECT_FALSE(sentIds[0].empty());
    EXPECT_EQ(sentIds[1], sentIds[0]);
    // The id chosen by the client is the one the link finally has, so the repeated request did not
    // get a new one from the server.
    EXPECT_EQ(dialog->controller().link()->id.toStdString(), sentIds[0]);
}

TEST_F(PublicLinkDialogTest, ALinkWhoseAnswerWasLostIsShownAndStoppingWithdrawsEveryCopy)
{
    PublicLinkDialog* dialog = open();
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog); }));
    // The create is carried out and its answer lost; nothing sends it again.
    server.dropAnswers({.pathPrefix = "/public-links/", .method = "POST"});
    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    // The fault covers POST alone, so this list can be read while it is still in force, and it
    // shows that the creation went through.
    const std::vector<Json> made = linksOnServer();
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(dialog->controller().link().has_value()) << "read again instead of failing or creating again";
    EXPECT_EQ(dialog->address()->toPlainText(), QString::fromStdString(made[0]["url"].get<std::string>()));
    EXPECT_FALSE(dialog->errorLine()->isVisible());
    EXPECT_FALSE(dialog->createButton()->isVisible());

    server.clearFaults();
    // Stopping starts from a link the controller learned by reading again, not from an answer to
    // its own creation.
    QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    EXPECT_TRUE(linksOnServer().empty());
    EXPECT_TRUE(dialog->notShared()->isVisible());
    EXPECT_FALSE(dialog->errorLine()->isVisible());
}

TEST_F(PublicLinkDialogTest, CreatingReadsFirstAndStoppingWithdrawsEveryLinkOfTheItem)
{
    PublicLinkDialog* dialog = open();
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog); }));
    EXPECT_TRUE(dialog->notShared()->isVisible());
    // Published meanwhile from another window, twice.
    const Json first =
        await(api().createPublicLink(QStringLiteral("task"), QStringLiteral("t-1"), newUuidV4()));
    await(api().createPublicLink(QStringLiteral("task"), QStringLiteral("t-1"), newUuidV4()));

    QTest::mouseClick(dialog->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    // The read before creating finds the links made meanwhile and takes the first of them, so no
    // POST is sent and the count stays at two.
    EXPECT_EQ(linksOnServer().size(), 2u) << "no third link";
    EXPECT_EQ(dialog->address()->toPlainText(), QString::fromStdString(first["url"].get<std::string>()));

    // One address is shown but both links have to go, otherwise the item would stay public after
    // the user stopped sharing it.
    QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    EXPECT_TRUE(linksOnServer().empty());
    EXPECT_FALSE(dialog->controller().link().has_value());
}

TEST_F(PublicLinkDialogTest, AFailedStopKeepsTheLinkShownWithTheError)
{
    await(api().createPublicLink(QStringLiteral("task"), QStringLiteral("t-1"), newUuidV4()));
    PublicLinkDialog* dialog = open();
    // Stopping needs a link to withdraw, so the test waits for the link and not just for the end
    // of the read.
    ASSERT_TRUE(waitUntil([&] { return loaded(dialog) && dialog->controller().link(); }));
    // Only withdrawing fails; the reads stay possible, which lets the last line confirm that the
    // server still has the link.
    server.respondWith(503, {{"detail", "Down for maintenance"}},
                       {.pathPrefix = "/public-links/", .method = "DELETE"});
    QTest::mouseClick(dialog->stopButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !dialog->controller().isBusy(); }));
    EXPECT_EQ(dialog->errorLine()->text(), u"Down for maintenance");
    EXPECT_TRUE(dialog->controller().link().has_value());
    EXPECT_FALSE(dialog->notShared()->isVisible());
    EXPECT_EQ(linksOnServer().size(), 1u);
}

TEST_F(PublicLinkDialogTest, AnAnswerAfterClosingChangesNothing)
{
    PublicLinkController controller(api(), QStringLiteral("task"), QStringLiteral("t-1"));
    int changes = 0;
    // Connected before load(), so the count of zero below covers the start of the read as well as
    // its late answer.
    QObject::connect(&controller, &PublicLinkController::changed, [&] { ++changes; });
    controller.load();
    // No events run between the two calls, so the answer cannot have been handled before the
    // controller is closed.
    controller.close();
    // A request sent after it comes back after it, as good as always.
    linksOnServer();
    test::drainEvents();
    EXPECT_EQ(changes, 0);
    // The state stays as it was at closing: a late answer does not even end the loading.
    EXPECT_TRUE(controller.isLoading());
}

} // namespace
} // namespace tavrik::ui
