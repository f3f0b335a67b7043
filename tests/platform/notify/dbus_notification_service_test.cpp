/*
 * Runs a real DBusNotificationService over D-Bus against an in-process notification server,
 * checking both the calls that server records and the responses the callback collects. Calls and
 * signals travel through the bus, so a test waits on a condition instead of reading at once, and
 * shows that something was dropped by sending a later answer and waiting for that one. Time is
 * faked: a test moves the clock first and the timers second, and scheduled reminders fall due from
 * that. Where the server is late or absent, the service is initialised before any server has
 * started.
 */
#include "platform/notify/dbus_notification_service.h"

#include "notification_server.h"
#include "private_bus.h"

#include "async.h"
#include "debug_log.h"
#include "fake_clock.h"
#include "fake_timers.h"

#include <QDBusMessage>

#include <gtest/gtest.h>

// Runs on a private session bus (dbus-run-session with a configuration that starts no service), where the
// test owns the notification server's name.
namespace tavrik::notify {
namespace {

using namespace std::chrono_literals;

// What the default server advertises. Tests of a lesser server pass a list without body-markup and
// inline-reply, which turns off the escaping of the body and the input field.
const QStringList allCapabilities{QStringLiteral("actions"), QStringLiteral("body"),
                                  QStringLiteral("body-markup"), QStringLiteral("inline-reply")};

// Title and body are the same for each id, so the payload is what tells responses and pending
// entries apart. Of the two actions, quickadd is the one the service turns into an input field; a
// server without inline-reply never gets it.
Notification reminder(int id, const QString& payload)
{
    return {id,
            QStringLiteral("Call Sam"),
            QStringLiteral("Task reminder"),
            payload,
            {{QStringLiteral("snooze10"), QStringLiteral("Snooze 10 min")},
             {QStringLiteral("quickadd"), QStringLiteral("Add a task")}}};
}

class DBusNotificationServiceTest : public testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a missing bus gives one clear
    // message instead of a timed-out wait.
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session";
    }

    // Starts the stand-in, or restarts it when one runs: the name changes owner either way.
    void startServer(QStringList capabilities = allCapabilities)
    {
        // The old server must be gone before the new one is built: both use the same connection
        // name, and the old one's destructor gives up the bus name that start() takes. The
        // assignment below would otherwise construct the second while the first still lives.
        server.reset();
        server = std::make_unique<test::NotificationServer>(std::move(capabilities));
        ASSERT_TRUE(server->start());
    }

    // Once the service has asked the new owner of the name for its capabilities, it has seen the change.
    void startServerAndWaitUntilSeen(QStringList capabilities = allCapabilities)
    {
        startServer(std::move(capabilities));
        // The counter belongs to the new server object and starts at 0, so a question put to the
        // previous server cannot satisfy this wait.
        ASSERT_TRUE(test::waitUntil([&] { return server->capabilityCalls > 0; }));
    }

    // Responses are appended in the order they are delivered, which lets tests check them by
    // index. The first string reappears as the application name of a Notify call and the second as
    // its desktop-entry hint.
    void initialise()
    {
        test::await(service.initialize(
            {QStringLiteral("Tavrik"), QStringLiteral("tavrik"), QString()},
            [this](const NotificationResponse& response) { responses.push_back(response); }));
    }

    // Returns the server's own number, which signals and CloseNotification use, not the id inside
    // the notification: reminder 42, shown first on a fresh server, yields 1. Awaiting show() is
    // enough for the server's record to be there.
    uint showAndGetServerId(const Notification& notification)
    {
        const size_t before = server->notifyCalls.size();
        test::await(service.show(notification));
        // ASSERT_EQ would not compile here, as it needs a function that returns void.
        EXPECT_EQ(server->notifyCalls.size(), before + 1);
        return server->notifyCalls.back().id;
    }

    // Succeeds as soon as enough responses are there, so it cannot show that no more will follow.
    // Tests that need an exact number drain the events afterwards and compare the size.
    bool waitForResponses(size_t count)
    {
        return test::waitUntil([&] { return responses.size() >= count; });
    }

    // Runs before the members are destroyed, so the service still exists when its connection's
    // name is removed. Qt keeps the link open until the last QDBusConnection object for it is
    // gone.
    void TearDown() override { QDBusConnection::disconnectFromBus(clientName); }

    // A connection of its own for each test, so no test inherits another's match rules on the bus.
    const QString clientName =
        QStringLiteral("client-") +
        QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
    // Starts at 10:00 local time. Some tests pass due times in UTC and others in local time, so
    // the service has to compare instants, not the figures on the clock.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    test::FakeTimerFactory timers;
    // Null until startServer() runs; a test that skips it plays a desktop with no notification
    // server.
    std::unique_ptr<test::NotificationServer> server;
    // Members are constructed in the order of declaration, so the client name, the clock and the
    // timers must stay above the service that is built from them.
    DBusNotificationService service{QDBusConnection::connectToBus(QDBusConnection::SessionBus, clientName),
                                    clock, timers};
    std::vector<NotificationResponse> responses;
};

TEST_F(DBusNotificationServiceTest, ShowsWithActionsInlineReplyAndPlainTextBody)
{
    // This server advertises body-markup, so the body, which is plain text, has to be escaped to
    // show its angle brackets and ampersand literally.
    startServer();
    initialise();
    Notification notification = reminder(42, QStringLiteral("task:t1"));
    notification.body = QStringLiteral("<b>Ship</b> & tell");
    showAndGetServerId(notification);

    const auto& call = server->notifyCalls.back();
    EXPECT_EQ(call.appName, QStringLiteral("Tavrik"));
    // Zero asks the server for a new notification; another number would name the one to replace.
    EXPECT_EQ(call.replacesId, 0u);
    EXPECT_EQ(call.summary, QStringLiteral("Call Sam"));
    EXPECT_EQ(call.body, QStringLiteral("&lt;b&gt;Ship&lt;/b&gt; &amp; tell"));
    // The protocol wants a flat list of keys and labels in turn. The service puts default first,
    // with an empty label, for a click on the bubble itself, and sends quickadd under the key
    // inline-reply. Its label serves once more as the placeholder of the input field, checked
    // below.
    EXPECT_EQ(call.actions,
              (QStringList{"default", "", "snooze10", "Snooze 10 min", "inline-reply", "Add a task"}));
    EXPECT_EQ(call.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("tavrik"));
    EXPECT_EQ(call.hints.value(QStringLiteral("x-kde-reply-placeholder-text")).toString(),
              QStringLiteral("Add a task"));
    // Minus one leaves the display time to the server.
    EXPECT_EQ(call.expireTimeout, -1);
}

TEST_F(DBusNotificationServiceTest, AnswersComeBackAsResponses)
{
    startServer();
    initialise();
    const uint serverId = showAndGetServerId(reminder(42, QStringLiteral("task:t1")));

    // Three kinds of answer to one bubble: a button, a typed reply and a click on the bubble. They
    // leave from one connection, so they arrive in this order and can be checked by index.
    server->invokeAction(serverId, QStringLiteral("snooze10"));
    server->reply(serverId, QStringLiteral("buy milk"));
    server->invokeAction(serverId, QStringLiteral("default"));
    ASSERT_TRUE(waitForResponses(3));

    EXPECT_EQ(responses[0].id, 42);
    EXPECT_EQ(responses[0].actionId, QStringLiteral("snooze10"));
    EXPECT_FALSE(responses[0].input);
    EXPECT_EQ(responses[0].payload, QStringLiteral("task:t1"));
    // The reply signal carries just an id and a text, so the service has to supply the action id
    // from the notification it showed.
    EXPECT_EQ(responses[1].actionId, QStringLiteral("quickadd"));
    EXPECT_EQ(responses[1].input, QStringLiteral("buy milk"));
    EXPECT_EQ(responses[1].payload, QStringLiteral("task:t1"));
    // The key default stands for a click on the bubble and is no action the caller offered, so the
    // response has no action id.
    EXPECT_FALSE(responses[2].actionId);
    EXPECT_EQ(responses[2].payload, QStringLiteral("task:t1"));
}

TEST_F(DBusNotificationServiceTest, AnswersNotOursOrNotOfferedAreIgnored)
{
    startServer();
    initialise();
    Notification plain = reminder(5, QStringLiteral("workday"));
    // Without actions, a click on the bubble is the one answer this notification can take. Four
    // signals that must be dropped follow, then one that counts; a single response at the end
    // shows that none of the four got through.
    plain.actions.clear();
    const uint plainId = showAndGetServerId(plain);
    // Looks up the service's own connection by its name, so the count tells what has reached the
    // service's side of the bus.
    test::ActionSignalWitness witness{QDBusConnection(clientName)};
    // A round trip, so the bus has the witness's rule before anyone sends.
    QDBusConnection(clientName)
        .call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")));

    server->invokeAction(plainId, QStringLiteral("snooze10")); // not offered by this one
    server->reply(plainId, QStringLiteral("text"));            // no input field either
    server->invokeAction(plainId + 100, QStringLiteral("default"));

    // The same signal from a peer that does not own the server's name, dispatched on the service's own
    // connection before the server's answer below.
    QDBusConnection intruder =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("intruder"));
    // Path, interface, member and arguments are those of a genuine click, so the sender is all
    // that gives this signal away.
    QDBusMessage forged = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                     QStringLiteral("org.freedesktop.Notifications"),
                                                     QStringLiteral("ActionInvoked"));
    forged << plainId << QStringLiteral("default");
    ASSERT_TRUE(intruder.send(forged));
    // Three are the two invokeAction() calls and the forged signal; the reply is a different
    // signal and is not counted. The bus keeps order per sender only, so without this wait the
    // forged signal could arrive after the answer below and go untested.
    ASSERT_TRUE(test::waitUntil([&] { return witness.count == 3; }));
    QDBusConnection::disconnectFromBus(QStringLiteral("intruder"));

    // Signals of one sender arrive in order, so this answer comes after everything above.
    server->invokeAction(plainId, QStringLiteral("default"));
    ASSERT_TRUE(waitForResponses(1));
    // Gives a surplus response the chance to be delivered before the exact count is checked.
    test::drainEvents();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].payload, QStringLiteral("workday"));
}

TEST_F(DBusNotificationServiceTest, WithoutInlineReplyOrMarkupTheInputAndEscapingAreLeftOut)
{
    startServer({QStringLiteral("actions"), QStringLiteral("body")});
    initialise();
    Notification notification = reminder(1, QStringLiteral("n1"));
    notification.body = QStringLiteral("a < b");
    showAndGetServerId(notification);
    // Two pairs instead of three: quickadd is dropped altogether, not sent as a plain button that
    // could return no text.
    EXPECT_EQ(server->notifyCalls.back().actions, (QStringList{"default", "", "snooze10", "Snooze 10 min"}));
    EXPECT_EQ(server->notifyCalls.back().body, QStringLiteral("a < b"));
}

TEST_F(DBusNotificationServiceTest, ShowingAnIdAgainReplacesItAndCancelClosesIt)
{
    startServer();
    initialise();
    const uint first = showAndGetServerId(reminder(7, QStringLiteral("a")));
    // On a fresh server the first bubble gets 1. The second call then sends 1 as the id to
    // replace, and the server answers with that same number.
    const uint second = showAndGetServerId(reminder(7, QStringLiteral("b")));
    EXPECT_EQ(server->notifyCalls.back().replacesId, first);
    EXPECT_EQ(second, first);

    test::await(service.cancel(7));
    // The server's record is waited for on its own, so the test does not rely on cancel()
    // finishing only after the close was handled.
    ASSERT_TRUE(test::waitUntil([&] { return !server->closeCalls.empty(); }));
    EXPECT_EQ(server->closeCalls, std::vector<uint>{first});

    // Gone: an answer to it no longer counts; the answer to a later one shows the first has been seen.
    server->invokeAction(first, QStringLiteral("default"));
    // Gets the number 2, since closing 1 does not free it for reuse; the two answers therefore
    // differ in their ids.
    const uint later = showAndGetServerId(reminder(8, QStringLiteral("later")));
    server->invokeAction(later, QStringLiteral("default"));
    ASSERT_TRUE(waitForResponses(1));
    test::drainEvents();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].payload, QStringLiteral("later"));
}

TEST_F(DBusNotificationServiceTest, CancelWhileTheServerIsStillAnsweringClosesTheNewBubble)
{
    startServer();
    initialise();
    QFuture<void> shown = service.show(reminder(9, QStringLiteral("x")));
    // The server has not yet answered Notify, so there is no id to close. The service has to
    // remember the cancel and close the bubble once its id arrives.
    service.cancel(9);
    test::await(shown);
    ASSERT_TRUE(test::waitUntil([&] { return !server->closeCalls.empty(); }));
    EXPECT_EQ(server->closeCalls, std::vector<uint>{server->notifyCalls.back().id});
}

TEST_F(DBusNotificationServiceTest, ScheduledNotificationsWaitForTheirTime)
{
    startServer();
    initialise();
    // 11:30 on the fake clock, for ids 1 and 2. Id 3 is first due at 10:01 and then moved to
    // 10:02.
    const QDateTime due = clock.now().addSecs(90 * 60).toUTC();
    test::await(service.schedule(reminder(1, QStringLiteral("later")), due));
    test::await(service.schedule(reminder(2, QStringLiteral("cancelled")), due));
    test::await(service.schedule(reminder(3, QStringLiteral("first")), clock.now().addSecs(60).toUTC()));
    // Scheduling an id again replaces the pending one.
    test::await(service.schedule(reminder(3, QStringLiteral("replaced")), clock.now().addSecs(120).toUTC()));
    test::await(service.cancel(2));
    // A time one second in the past is refused with an error, not shown at once.
    EXPECT_THROW(test::await(service.schedule(reminder(4, QStringLiteral("past")), clock.now().addSecs(-1))),
                 NotificationError);

    auto pending = test::await(service.pendingNotifications());
    // Four schedule() calls were accepted; the cancel took away id 2 and the second call for id 3
    // replaced the first. The list is not sorted by due time: 11:30 comes before 10:02.
    ASSERT_EQ(pending.size(), 2);
    EXPECT_EQ(pending[0].payload, QStringLiteral("later"));
    EXPECT_EQ(pending[1].payload, QStringLiteral("replaced"));

    // Now 10:01, when the first version of id 3 was due. Nothing may appear, which shows that
    // replacing it removed the old time too. The clock moves before the timers so that a timer
    // that fires reads the new time.
    clock.advanceSecs(60);
    timers.advance(1min);
    test::drainEvents();
    EXPECT_TRUE(server->notifyCalls.empty());

    // Now 10:02, when the replacement is due; id 1 stays pending.
    clock.advanceSecs(60);
    timers.advance(1min);
    ASSERT_TRUE(test::waitUntil([&] { return server->notifyCalls.size() == 1; }));
    EXPECT_EQ(server->notifyCalls[0].summary, QStringLiteral("Call Sam"));
    EXPECT_EQ(test::await(service.pendingNotifications()).size(), 1);

    // The timer wakes at least every minute, so it follows the wall clock rather than elapsed time.
    clock.advanceSecs(88 * 60);
    timers.advance(1min);
    ASSERT_TRUE(test::waitUntil([&] { return server->notifyCalls.size() == 2; }));
    EXPECT_TRUE(test::await(service.pendingNotifications()).isEmpty());
    // With nothing pending, no timer may stay armed to wake the application for nothing.
    EXPECT_EQ(timers.activeCount(), 0);
    test::drainEvents();
    EXPECT_EQ(server->notifyCalls.size(), 2u);
}

TEST_F(DBusNotificationServiceTest, CapabilitiesAreReadAgainWhenTheServerChanges)
{
    const QString userText = QStringLiteral("<b>Ship</b> & tell");
    Notification notification = reminder(3, QStringLiteral("n3"));
    notification.body = userText;

    // The server starts after the application, and renders markup.
    initialise();
    startServerAndWaitUntilSeen();
    showAndGetServerId(notification);
    EXPECT_EQ(server->notifyCalls.back().body, userText.toHtmlEscaped());

    // Replaced by one that shows the body as it comes.
    startServerAndWaitUntilSeen({QStringLiteral("actions"), QStringLiteral("body")});
    // The service has been running with the first server's capabilities; had it kept them, this
    // body would go out escaped and quickadd would still be in the list.
    showAndGetServerId(notification);
    EXPECT_EQ(server->notifyCalls.back().body, userText);
    EXPECT_EQ(server->notifyCalls.back().actions, (QStringList{"default", "", "snooze10", "Snooze 10 min"}));
}

TEST_F(DBusNotificationServiceTest, IdsOfAServerThatRestartedAreForgotten)
{
    startServer();
    initialise();
    const uint before = showAndGetServerId(reminder(7, QStringLiteral("mine")));

    // The restarted server numbers from 1 again; its first bubble belongs to another program.
    startServerAndWaitUntilSeen();
    // Called directly, not over the bus. The new server has numbered nothing yet, so this bubble
    // gets 1, the number the service's own bubble had before the restart.
    const uint others = server->Notify(QStringLiteral("Other"), 0, QString(), QStringLiteral("theirs"),
                                       QString(), {}, {}, -1);
    ASSERT_EQ(others, before);

    // An answer to the other program's bubble is not ours, and cancel and show leave it alone.
    server->invokeAction(others, QStringLiteral("default"));
    test::await(service.cancel(7));
    showAndGetServerId(reminder(7, QStringLiteral("mine")));
    // Had the service kept 1 for reminder 7, cancel() would have closed the other program's bubble
    // and show() would have asked to replace it.
    EXPECT_TRUE(server->closeCalls.empty());
    EXPECT_EQ(server->notifyCalls.back().replacesId, 0u);
    EXPECT_NE(server->notifyCalls.back().id, others);

    // The answer to the new bubble arrives after the one above, which was dropped.
    server->invokeAction(server->notifyCalls.back().id, QStringLiteral("default"));
    ASSERT_TRUE(waitForResponses(1));
    test::drainEvents();
    ASSERT_EQ(responses.size(), 1u);
    EXPECT_EQ(responses[0].payload, QStringLiteral("mine"));
}

TEST_F(DBusNotificationServiceTest, ReminderDueWhileNoServerAnswersIsShownWhenOneStarts)
{
    // No caller awaits a scheduled reminder when it falls due, so the log is where its failure can
    // be seen.
    test::DebugLog log;
    initialise();
    test::await(service.schedule(reminder(1, QStringLiteral("kept")), clock.now().addSecs(60)));
    test::await(service.schedule(reminder(2, QStringLiteral("cancelled")), clock.now().addSecs(60)));
    clock.advanceSecs(60);
    timers.advance(1min);
    // Both must have failed before the cancel below, so that it meets a reminder waiting for a
    // server and not one still scheduled.
    ASSERT_TRUE(test::waitUntil(
        [&] { return log.linesStartingWith(QStringLiteral("notification show failed: ")).size() == 2; }));
    test::await(service.cancel(2));
    // A reminder that is past its time and held for the next server no longer counts as pending.
    EXPECT_TRUE(test::await(service.pendingNotifications()).isEmpty());

    startServer();
    ASSERT_TRUE(test::waitUntil([&] { return !server->notifyCalls.empty(); }));
    test::drainEvents();
    ASSERT_EQ(server->notifyCalls.size(), 1u);
    EXPECT_EQ(server->notifyCalls[0].summary, QStringLiteral("Call Sam"));

    // Shown once: another restart does not show it again.
    startServerAndWaitUntilSeen();
    // The new server's record starts empty. A reminder held over would add a second entry beside
    // this one.
    showAndGetServerId(reminder(3, QStringLiteral("later")));
    EXPECT_EQ(server->notifyCalls.size(), 1u);
}

TEST_F(DBusNotificationServiceTest, WithoutAServerShowingFailsWithTheBusError)
{
    initialise();
    // A direct show() hands the failure to its caller, whereas a scheduled reminder logs it and
    // waits for a server.
    EXPECT_THROW(test::await(service.show(reminder(1, QStringLiteral("x")))), NotificationError);
}

// A server that the bus starts on demand and that dies at once answers nothing, as when none is there.
TEST(DBusNotificationServiceOnABusThatStartsACrashingServer, AReminderDueMeanwhileIsShownByTheNextServer)
{
    // Declared first and so destroyed last: the daemon outlives the service and the server that
    // use its address.
    test::BusWithCrashingNotificationServer bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    const QString clientName = QStringLiteral("client-of-the-crashing-bus");
    {
        // The inner block ends the server and the service before their bus goes away and before
        // the client connection's name is removed.
        test::DebugLog log;
        test::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
        test::FakeTimerFactory timers;
        DBusNotificationService service{QDBusConnection::connectToBus(bus.address(), clientName), clock,
                                        timers};
        test::await(service.initialize({QStringLiteral("Tavrik"), QStringLiteral("tavrik"), QString()}, {}));
        test::await(service.schedule(reminder(1, QStringLiteral("kept")), clock.now().addSecs(60)));
        clock.advanceSecs(60);
        timers.advance(1min);
        // The call fails only after the bus has started the command and seen it die, so this wait
        // sets a limit of its own.
        ASSERT_TRUE(test::waitUntil(
            [&] { return !log.linesStartingWith(QStringLiteral("notification show failed: ")).isEmpty(); },
            20000));
        // The bus reports this error when a service it started was killed by a signal. It shows
        // that the failure came from the crash, not from a name nobody provides.
        EXPECT_TRUE(log.lines().join(u'\n').contains(QStringLiteral("Spawn.ChildSignaled")))
            << log.lines().join(u'\n').toStdString();

        // Takes the name itself, so the bus has an owner to deliver to and need not start the
        // crashing command again.
        test::NotificationServer server(allCapabilities, bus.address());
        ASSERT_TRUE(server.start());
        ASSERT_TRUE(test::waitUntil([&] { return !server.notifyCalls.empty(); }));
        EXPECT_EQ(server.notifyCalls[0].summary, QStringLiteral("Call Sam"));
    }
    QDBusConnection::disconnectFromBus(clientName);
}

} // namespace
} // namespace tavrik::notify
