/*
 * Drives the share screen and the way to it with real clicks and key presses. One group of tests
 * opens the screen directly with a payload and checks the rows it offers, the errors it shows and
 * what a chosen row files. The other goes through the listener and the router, from command line
 * arguments or a second start of the program to the page that opens. Lists arrive and tasks are
 * stored asynchronously, so the tests wait for a state to be reached before they check it.
 */
#include "hang_guard.h"
#include "share_intake_fixture.h"
#include "shown_text.h"

#include "core/direction/text_direction.h"
#include "core/routing/router.h"
#include "features/attachments/prepare_video.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/share_intake/share_screen.h"
#include "features/shared/prompt_text.h"
#include "features/shared/toast.h"
#include "features/shell/not_found_page.h"
#include "platform/instance/single_instance.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QtConcurrent>

namespace tavrik::ui {
namespace {

using test::waitUntil;

class ShareScreenTest : public test::ShareIntakeFixture {
protected:
    // A test may leave a prompt or another window open. Those are closed while the screen still
    // exists, and the screen goes before the base fixture takes down the services it was built on.
    ~ShareScreenTest() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible())
                top->close();
        screen.reset();
    }
    // The screen stays owned by the fixture, so the returned pointer is good until the next open()
    // or the end of the test. The callback stands where the voice sheet would open: it records the
    // import, and the tests read it back from audioImports.
    ShareScreen* open(SharePayload payload)
    {
        screen =
            std::make_unique<ShareScreen>(*appServices, std::move(payload),
                                          [this](QWidget*, const AudioImport& import, std::function<void()>) {
                                              audioImports.push_back(import);
                                          });
        screen->resize(480, 720);
        screen->show();
        return screen.get();
    }
    QStringList choiceLabels() const
    {
        QStringList labels;
        for (ShareChoiceRow* row : screen->choices())
            labels << row->label();
        return labels;
    }
    // Null as long as no row has exactly this label, which lets the tests use the call itself as
    // the condition to wait for.
    ShareChoiceRow* choice(const QString& label) const
    {
        for (ShareChoiceRow* row : screen->choices())
            if (row->label() == label)
                return row;
        return nullptr;
    }

    std::unique_ptr<ShareScreen> screen;
};

TEST_F(ShareScreenTest, PreviewsWhatWasSharedAndOffersTheListsMostRecentFirst)
{
    // The blanks around the text are there to be trimmed: the preview further down is compared
    // with the bare words.
    open({.text = QStringLiteral("  Trip notes  "),
          .files = {{file(QStringLiteral("report.pdf")), QStringLiteral("file")},
                    {file(QStringLiteral("memo.m4a")), QStringLiteral("audio")}}});
    EXPECT_EQ(screen->title()->text(), u"Add shared item");
    ASSERT_TRUE(waitUntil([&] { return choiceLabels().size() == 4; }))
        << choiceLabels().join(u'|').toStdString();
    EXPECT_EQ(choiceLabels(), (QStringList{"Main list (Today)", "Errands", "New list…", "Add as a note"}));
    EXPECT_EQ(screen->findChild<BidiText*>(QStringLiteral("sharedText"))->text(), u"Trip notes");
    QStringList names;
    for (BidiText* name : screen->findChildren<BidiText*>(QStringLiteral("sharedFileName")))
        names << name->text();
    EXPECT_EQ(names, (QStringList{"report.pdf", "memo.m4a"}));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("shareAudioNote"))->text(),
              u"Audio will be transcribed first.");
    EXPECT_FALSE(screen->errorLabel()->isVisibleTo(screen.get()));

    // A list changed since comes first, without the screen being opened again.
    clock.advanceSecs(60);
    // The clock has moved on by a minute, so the new list is clearly younger than Errands and the
    // order does not hang on a tie.
    test::await(repository().createList(QStringLiteral("Groceries")));
    EXPECT_TRUE(waitUntil([&] {
        return choiceLabels() ==
               QStringList{"Main list (Today)", "Groceries", "Errands", "New list…", "Add as a note"};
    })) << choiceLabels().join(u'|').toStdString();

    // The audio goes to the voice sheet, whatever list is chosen.
    ASSERT_TRUE(choice(QStringLiteral("Errands")));
    QTest::mouseClick(choice(QStringLiteral("Errands")), Qt::LeftButton);
    // Text and a second file were shared along with the audio, yet one click makes one import. The
    // count is asserted first because the next line indexes into the vector.
    ASSERT_EQ(audioImports.size(), 1u);
    EXPECT_EQ(audioImports[0].listId, errands.id);
}

TEST_F(ShareScreenTest, ATooLargeVideoShowsTheSizeInRedAndKeepsTheChoices)
{
    open({.files = {
              {file(QStringLiteral("trip.mp4"), "x", maxVideoUploadBytes + 1), QStringLiteral("video")}}});
    ASSERT_TRUE(waitUntil([&] { return choice(QStringLiteral("Main list (Today)")); }));
    QTest::mouseClick(choice(QStringLiteral("Main list (Today)")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return screen->errorLabel()->isVisibleTo(screen.get()); }));
    // The file is a single byte over the limit, so the size and the limit both read 60 MB once
    // they are rounded for the message.
    EXPECT_EQ(screen->errorLabel()->text(), u"Video is 60 MB; the limit is 60 MB.");
    EXPECT_EQ(screen->errorLabel()->textFormat(), Qt::PlainText);
    EXPECT_FALSE(screen->showsSpinner());
    EXPECT_TRUE(choice(QStringLiteral("Add as a note"))->isVisible());
    // A refused video must leave no half-made task behind in the list that was clicked.
    EXPECT_TRUE(tasksIn(mainList.id).empty());
}

TEST_F(ShareScreenTest, ANewListIsNamedThenHoldsTheTask)
{
    open({.text = QStringLiteral("Book the ferry")});
    ASSERT_TRUE(waitUntil([&] { return choice(QStringLiteral("New list…")); }));
    QTest::mouseClick(choice(QStringLiteral("New list…")), Qt::LeftButton);
    PromptTextDialog* prompt = nullptr;
    // The prompt comes up some time after the click, so the condition looks it up anew each time
    // and keeps the pointer for the steps below.
    ASSERT_TRUE(waitUntil(
        [&] { return (prompt = screen->window()->findChild<PromptTextDialog*>()) && prompt->isVisible(); }));
    EXPECT_EQ(prompt->confirmButton()->text(), u"Create");
    // Typed with blanks at both ends; the list is looked for below as "Summer trip", so the name
    // has to be trimmed before it is stored.
    QTest::keyClicks(prompt->field(), QStringLiteral("  Summer trip "));
    QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
    std::optional<db::TaskList> trip;
    // Waits for the list and its task together, since a list that is already there does not mean
    // that the task has been put into it.
    ASSERT_TRUE(waitUntil([&] {
        for (const db::TaskList& list : screen->controller().otherLists())
            if (list.name == u"Summer trip" && !tasksIn(list.id).empty())
                trip = list;
        return trip.has_value();
    }));
    const std::vector<db::Task> tasks = tasksIn(trip->id);
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(tasks[0].title, u"Book the ferry");
    EXPECT_EQ(tasks[0].scheduledDate, std::nullopt);
}

// The window's router and the listener, as the root view has them.
class ShareRouteTest : public test::ShareIntakeFixture {
protected:
    // Hides the window while the services that own the router are still whole; the base fixture is
    // destroyed after this.
    ~ShareRouteTest() override { router().hide(); }
    Router& router() { return appServices->routerProvider.read(); }

    // The base fixture is built first, so the services exist by now. The toast's parent is given
    // as a function, so the router is looked up when that function is called and not while the
    // fixture is being built.
    ShareIntentListener listener{openShareScreen(*appServices),
                                 sayNotShared(*appServices, [this]() -> QWidget* { return &router(); })};
};

TEST_F(ShareRouteTest, TheWindowSaysWhichNamedFilesWereNotTakenAndWhy)
{
    router().resize(480, 720);
    router().show();
    // One argument that must be refused, as a device has no end to read to, together with one that
    // is fine. The refusal of the file must not take the text down with it.
    listener.deliverArguments(
        {QStringLiteral("/dev/zero"), QStringLiteral("--text"), QStringLiteral("Call Sam")});
    ASSERT_TRUE(waitUntil([&] { return router().currentPath() == u"/share"; })) << "the rest is still shared";
    Toast* toast = Toast::current(&router());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), u"Not shared: /dev/zero (not a regular file)");

    // Signed out, nothing opens, but the refusal is still said.
    toast->dismiss();
    appServices->loggedInProvider.set(false);
    test::drainEvents();
    // Unlike /dev/zero this counts as a regular file, but it reports a size of zero, so it is
    // refused for another reason and with other words.
    listener.deliverArguments({QStringLiteral("/proc/self/pagemap")});
    toast = Toast::current(&router());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->text(), u"Not shared: /proc/self/pagemap (empty, or of no size that can be read)");
}

TEST_F(ShareRouteTest, SharedContentIsIgnoredWhileSignedOut)
{
    appServices->loggedInProvider.set(false);
    test::drainEvents();
    ASSERT_EQ(router().currentPath(), u"/login");
    listener.deliver({.text = QStringLiteral("Hello")});
    test::drainEvents();
    // A stack of one means that nothing was pushed over the login page, not even for a moment that
    // the path alone would hide.
    EXPECT_EQ(router().stack().size(), 1);
    EXPECT_EQ(router().currentPath(), u"/login");
}

TEST_F(ShareRouteTest, TheShareRouteWithoutAPayloadShowsNothingToFile)
{
    router().push(QStringLiteral("/share"));
    EXPECT_TRUE(qobject_cast<NotFoundPage*>(router().currentPage()));
}

TEST_F(ShareRouteTest, ASecondStartsTextOpensTheShareScreenAndTheNoteOpensAfterIt)
{
    // Fresh directories give this test a socket and a lock of its own, so it cannot meet a program
    // that is really running on the machine.
    QTemporaryDir runtime;
    QTemporaryDir profile;
    const QString socket = instance::instanceSocketPath(profile.path(), runtime.path());
    const QString lock = instance::instanceLockPath(profile.path());
    instance::SingleInstance running(socket, lock);
    // This claim has to come first: whoever holds the lock is the running instance, and the later
    // one can then only hand over.
    ASSERT_EQ(running.claim({}), instance::SingleInstance::Claim::running);
    QObject::connect(&running, &instance::SingleInstance::argumentsReceived, &running,
                     [this](const QStringList& arguments) { listener.deliverArguments(arguments); });
    router().resize(480, 720);
    router().show();

    // The later start blocks until the running one has taken its arguments.
    const QFuture<instance::SingleInstance::Claim> later = QtConcurrent::run([socket, lock] {
        // Made and used on the worker thread. Claiming on the test's own thread would block the
        // very event loop that has to accept the arguments.
        instance::SingleInstance second(socket, lock);
        return second.claim({QStringLiteral("--text"), QStringLiteral("Pick up the keys\nat noon")});
    });
    // The wait keeps this thread's events going, which the handover needs. Asking for result()
    // before the future is finished would block here instead.
    ASSERT_TRUE(waitUntil([&] { return later.isFinished(); }, 10000));
    EXPECT_EQ(later.result(), instance::SingleInstance::Claim::handedOver);
    ASSERT_TRUE(waitUntil([&] { return router().currentPath() == u"/share"; }));
    auto* share = qobject_cast<ShareScreen*>(router().currentPage());
    ASSERT_TRUE(share);
    EXPECT_EQ(share->controller().payload().text, u"Pick up the keys\nat noon");

    ShareChoiceRow* asNote = share->choices().back();
    EXPECT_EQ(asNote->label(), u"Add as a note");
    QTest::mouseClick(asNote, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return router().currentPath().startsWith(u"/note/"); }));
    // Two entries are the page underneath and the note; a share screen left in between would make
    // three.
    EXPECT_EQ(router().stack().size(), 2) << "the share screen was left before the note opened";
    // "/note/" has six characters, so mid(6) leaves the id alone: "/note/abc" gives "abc".
    const std::optional<db::Note> made = note(router().currentPath().mid(6));
    ASSERT_TRUE(made);
    // The title is the first line only, while the body keeps the whole text with its line break.
    EXPECT_EQ(made->title, u"Pick up the keys");
    EXPECT_EQ(made->body, u"Pick up the keys\nat noon");
}

} // namespace
} // namespace tavrik::ui

namespace tavrik::ui {
namespace {

TEST_F(ShareScreenTest, ListNamesFromTheServerShowAsPlainTextAndAMegabyteNameDoesNotHoldTheScreenUp)
{
    // The phrase is 24 characters long and is repeated 174762 times, which makes 4194288
    // characters, just under 4 * 1024 * 1024. Its markup would show if the label took it for rich
    // text.
    const QString huge = QStringLiteral("Paragraph & <b>more</b> ").repeated(4 * 1024 * 1024 / 24);
    test::await(repository().createList(test::hostileName));
    test::await(repository().createList(huge));
    QElapsedTimer shown;
    shown.start();
    open({.text = QStringLiteral("Trip notes")});
    ASSERT_TRUE(waitUntil([&] { return choice(test::hostileName) && choice(huge); }));
    // Laid out at its width, as it is shown.
    QTest::qWait(1);
    // The clock was started before the screen was opened, so this covers building it, listing the
    // rows and the first layout.
    EXPECT_LT(shown.elapsed(), test::hangGuardMs);
    auto* label = choice(test::hostileName)->findChild<BidiText*>();
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), test::hostileName);
    // One line of no more characters than pixels of width: the megabyte is cut before it is laid out.
    const auto* hugeLabel = choice(huge)->findChild<BidiText*>();
    EXPECT_GT(hugeLabel->width(), 0);
    // A label 400 pixels wide may hold 401 characters; the one extra leaves room for the ellipsis
    // checked next.
    EXPECT_LE(hugeLabel->text().size(), hugeLabel->width() + 1);
    EXPECT_TRUE(hugeLabel->text().endsWith(u'…'));
}

} // namespace
} // namespace tavrik::ui
