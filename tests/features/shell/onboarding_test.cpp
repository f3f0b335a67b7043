/*
 * Drives maybeShowOnboarding through a bundle of callbacks that read and write plain fields of the
 * test fixture. A test sets those fields, runs the decision to its end, then looks at the recorded
 * screens, the key-value map and the fetch count. The same fixture can run several starts in a
 * row, because what one run stores is still in the map for the next. The later tests leave the
 * fixture aside: one clicks through the real intro dialog, the others create sample tasks in a
 * real repository and count the syncs asked for.
 */
#include "async.h"
#include "shell_fixture.h"

#include "features/onboarding/intro_dialog.h"
#include "features/onboarding/onboarding.h"
#include "features/onboarding/sample_tasks.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>

#include <map>

namespace tavrik::ui {
namespace {

// Wraps a value in a future that is already finished, so a service answers without the event loop
// turning. The result lives in the state that promise and future share and outlasts the local
// promise. finish() has to come before the promise goes, since destroying an unfinished QPromise
// cancels its future.
template <class T>
QFuture<T> ready(T value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// The decision over an in-memory key-value store, with every screen it shows recorded.
class OnboardingTest : public ::testing::Test {
protected:
    // The callbacks capture the fixture and read its fields when called, so a change made while a
    // run is pending is seen by that run. The build number is the exception: it is copied here, so
    // a test must set build before it calls services().
    OnboardingServices services()
    {
        OnboardingServices s;
        s.profile = [this] { return ready(profile); };
        s.showAppearancePicker = [this] {
            shown.push_back(QStringLiteral("picker"));
            return test::finished();
        };
        s.chosenAppearance = [this] { return chosen; };
        s.mounted = [this] { return mounted; };
        s.buildNumber = build;
        s.getValue = [this](const QString& key) {
            // Looks the key up without operator[], which would insert it. A missing key is
            // answered with an empty optional and the map stays as it was, which the checks for an
            // untouched store rely on.
            const auto found = values.find(key);
            return ready(found == values.end() ? std::optional<QString>()
                                               : std::optional<QString>(found->second));
        };
        s.setValue = [this](const QString& key, const QString& value) {
            values[key] = value;
            return test::finished();
        };
        s.syncing = [this] { return syncing; };
        s.timers = &timers;
        s.storeIsEmpty = [this] { return ready(storeEmpty); };
        s.showIntro = [this] {
            shown.push_back(QStringLiteral("intro"));
            return ready(introAnswer);
        };
        s.createSampleTasks = [this] {
            shown.push_back(QStringLiteral("samples"));
            return test::finished();
        };
        s.fetchReleaseNotes = [this] {
            ++fetches;
            return ready(notes);
        };
        s.versionName = QStringLiteral("1.4.0");
        s.showReleaseNotes = [this](const QString& version, const QString& text) {
            // Version and text go into one entry, for example "notes 1.4.0 Faster sync", so the
            // list keeps screens of all kinds in the order they appeared.
            shown.push_back(QStringLiteral("notes ") + version + u' ' + text);
            return test::finished();
        };
        s.context = &context;
        return s;
    }
    // Suits runs that need no virtual time to pass. The sync test holds the future itself instead,
    // because it has to move the timers while the run is still waiting.
    void run() { test::await(maybeShowOnboarding(services())); }

    QObject context;
    test::FakeTimerFactory timers;
    Json profile = Json::object();
    // What the picker is taken to have chosen. The stored profile is expected to hold these two
    // fields after the picker was shown.
    Json chosen = {{"theme_mode", "dark"}, {"palette", "teal"}};
    bool mounted = true;
    int build = 42;
    std::map<QString, QString> values;
    bool syncing = false;
    bool storeEmpty = true;
    bool introAnswer = false;
    // Empty means that no notes could be had, which is a different case from an empty text.
    std::optional<QString> notes;
    int fetches = 0;
    std::vector<QString> shown;
};

// An empty palette text asks for the picker, while a missing, a set or a null palette does not.
// The intro's answer is yes here, so the sample tasks follow it and the full order of the three
// screens can be checked.
TEST_F(OnboardingTest, PickerOnlyForAnEmptyPaletteAndBeforeAnythingElse)
{
    profile = {{"palette", ""}};
    introAnswer = true;
    run();
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("picker"), QStringLiteral("intro"),
                                           QStringLiteral("samples")}));

    // The key-value map is not cleared between these runs, so the check looks for the picker alone
    // and not at the whole list of screens.
    for (const Json& other : {Json::object(), Json{{"palette", "teal"}}, Json{{"palette", nullptr}}}) {
        shown.clear();
        profile = other;
        run();
        EXPECT_TRUE(std::find(shown.begin(), shown.end(), QStringLiteral("picker")) == shown.end())
            << other.dump();
    }
}

TEST_F(OnboardingTest, AConfirmedLookIsNotAskedForAgainFromTheStoredProfile)
{
    profile = {{"id", 7}, {"palette", ""}};
    // The stored copy starts out with the same empty palette as the profile, so the run itself has
    // to update it, or the next start would ask again.
    values[QStringLiteral("profile_json")] = QString::fromStdString(profile.dump());
    run();
    ASSERT_EQ(shown.front(), u"picker");

    // The next start cannot reach the server and falls back to the stored copy.
    shown.clear();
    profile = Json::parse(values[QStringLiteral("profile_json")].toStdString());
    // The choice is merged into the stored copy and does not replace it: id 7 stays, the empty
    // palette becomes teal and theme_mode is added.
    EXPECT_EQ(profile, (Json{{"id", 7}, {"palette", "teal"}, {"theme_mode", "dark"}}));
    run();
    EXPECT_TRUE(std::find(shown.begin(), shown.end(), QStringLiteral("picker")) == shown.end());
}

TEST_F(OnboardingTest, FirstRunStoresItsKeysAndIntroducesOnlyAnEmptyStore)
{
    run();
    EXPECT_EQ(values[QStringLiteral("onboarded")], u"1");
    EXPECT_EQ(values[QStringLiteral("seen_build")], u"42");
    EXPECT_EQ(shown, std::vector<QString>{QStringLiteral("intro")}) << "Skip and Start add nothing";
    // A first run stores build 42 as seen without asking for notes, so a new user is not told what
    // changed.
    EXPECT_EQ(fetches, 0);

    // Without the stored keys the next run is a first run again, this time over a store that
    // already holds something. It shows no intro but still stores its key.
    values.clear();
    shown.clear();
    storeEmpty = false;
    run();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(values[QStringLiteral("onboarded")], u"1");

    // The same build never shows notes afterwards.
    notes = QStringLiteral("New things");
    run();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(fetches, 0);
}

// The running sync is checked on a timer, and the fortieth check ends the wait even if the sync
// still runs.
TEST_F(OnboardingTest, FirstRunWaitsForARunningSyncAtMostTenSeconds)
{
    syncing = true;
    auto running = maybeShowOnboarding(services());
    test::drainEvents();
    // After 39 intervals the run must still be waiting. Events are drained after each step so that
    // what a check has queued runs before time moves on again.
    for (int round = 0; round < 39; ++round) {
        timers.advance(syncCheckInterval);
        test::drainEvents();
    }
    // Uses contains() because operator[] would add the key to the very map under test.
    EXPECT_FALSE(values.contains(QStringLiteral("onboarded")));
    timers.advance(syncCheckInterval);
    test::await(running);
    EXPECT_EQ(values[QStringLiteral("onboarded")], u"1");

    // syncing is still true from the first half, so with the map cleared this is again a first run
    // that has to wait.
    values.clear();
    running = maybeShowOnboarding(services());
    timers.advance(syncCheckInterval);
    test::drainEvents();
    // The pending run reads this field at its next check, so it goes on after two intervals and
    // not after forty.
    syncing = false;
    timers.advance(syncCheckInterval);
    test::await(running);
    EXPECT_EQ(values[QStringLiteral("onboarded")], u"1") << "a finished sync lets it go on at once";
}

TEST_F(OnboardingTest, ReleaseNotesOfANewBuildOnce)
{
    // A row gives the stored build, the running build and the server's notes, then the expected
    // stored build, number of fetches and whether a sheet shows. An empty seen stands for a
    // missing key.
    struct Case {
        std::optional<QString> seen;
        int build;
        std::optional<QString> notes;
        QString stored;
        int fetches;
        bool sheet;
    };
    // Going from 41 to 42 fetches once and stores 42 even when there are no notes or an empty
    // text. A missing or unreadable stored build is set to 42 without a fetch. With 42 stored and
    // 41 running, the higher number stays, so an older build does not lower it.
    const std::vector<Case> cases{
        {QStringLiteral("41"), 42, QStringLiteral("Faster sync"), QStringLiteral("42"), 1, true},
        {QStringLiteral("41"), 42, std::nullopt, QStringLiteral("42"), 1, false},
        {QStringLiteral("41"), 42, QString(), QStringLiteral("42"), 1, false},
        {std::nullopt, 42, QStringLiteral("x"), QStringLiteral("42"), 0, false},
        {QStringLiteral("abc"), 42, QStringLiteral("x"), QStringLiteral("42"), 0, false},
        {QStringLiteral("42"), 42, QStringLiteral("x"), QStringLiteral("42"), 0, false},
        {QStringLiteral("42"), 41, QStringLiteral("x"), QStringLiteral("42"), 0, false},
    };
    for (const Case& c : cases) {
        // The onboarded key is set beforehand, otherwise the run would take the first-run path and
        // the build comparison would not be tested.
        values = {{QStringLiteral("onboarded"), QStringLiteral("1")}};
        if (c.seen)
            values[QStringLiteral("seen_build")] = *c.seen;
        build = c.build;
        notes = c.notes;
        fetches = 0;
        shown.clear();
        run();
        EXPECT_EQ(values[QStringLiteral("seen_build")], c.stored) << c.seen.value_or("-").toStdString();
        EXPECT_EQ(fetches, c.fetches) << c.seen.value_or("-").toStdString();
        EXPECT_EQ(shown.size(), c.sheet ? 1u : 0u) << c.seen.value_or("-").toStdString();
    }
}

// The empty palette would bring up the picker if the frame were still there. No key is stored
// either, so the next start still counts as a first run.
TEST_F(OnboardingTest, NothingIsShownOnceTheFrameIsGone)
{
    profile = {{"palette", ""}};
    mounted = false;
    run();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(values.empty());
}

TEST(IntroDialogTest, ButtonsLeadThroughThePagesAndAnswer)
{
    // Skip on the first page and Start on the last both answer no; adding the sample tasks is the
    // one ending that answers yes.
    std::vector<std::pair<const char*, bool>> endings{{"skip", false}, {"start", false}, {"add", true}};
    domain::Settings settings;
    Localization localization(settings, [] { return QStringList{QStringLiteral("en")}; });
    for (const auto& [ending, answer] : endings) {
        // A new parent for each ending, so that findChild cannot come upon the dialog of the round
        // before.
        QWidget parent;
        parent.show();
        auto result = showIntroDialog(&parent, localization);
        auto* dialog = parent.findChild<IntroDialog*>();
        ASSERT_NE(dialog, nullptr);
        // Finds a button by its English text at the time of the call, which is why the
        // localization above is given "en". The result is null when no button has that text.
        const auto button = [&](const QString& text) {
            for (auto* b : dialog->findChildren<QPushButton*>())
                if (b->text() == text)
                    return b;
            return static_cast<QPushButton*>(nullptr);
        };
        // Next moves the pages on over a quarter of a second; this runs that move to its end.
        const auto next = [&] {
            QTest::mouseClick(button(QStringLiteral("Next")), Qt::LeftButton);
            auto* move = dialog->findChild<QVariantAnimation*>();
            move->setCurrentTime(move->duration());
        };
        if (QLatin1String(ending) == u"skip") {
            QTest::mouseClick(button(QStringLiteral("Skip")), Qt::LeftButton);
        } else {
            next();
            EXPECT_EQ(dialog->currentPage(), 1);
            next();
            EXPECT_EQ(dialog->currentPage(), 2);
            // On the last page the Next button still exists and is merely hidden, so the lookup by
            // text finds it.
            EXPECT_FALSE(button(QStringLiteral("Next"))->isVisible());
            QTest::mouseClick(button(QLatin1String(ending) == u"add" ? QStringLiteral("Add sample tasks")
                                                                     : QStringLiteral("Start")),
                              Qt::LeftButton);
        }
        EXPECT_EQ(test::await(result), answer) << ending;
    }
}

// The shell fixture lends the application's services, with their repository, and a clock that the
// tests can set.
class SampleTasksTest : public ::testing::Test, public test::ShellFixture {};

TEST_F(SampleTasksTest, ThreeTasksDatedTodayInTheMainListThenASyncSoon)
{
    repo::Repository& repository = appServices->repositoryProvider.read();
    db::TaskList main = test::await(repository.createList(QStringLiteral("Today")));
    // The main flag is stored by a second call, since the list is created from its title alone.
    main.isMain = true;
    test::await(repository.updateList(main));
    // A time in the middle of the afternoon, so the check for the start of the day below fails if
    // the time of day is carried into the task's date.
    clock.set(QDateTime(QDate(2026, 12, 14), QTime(15, 30)));
    int syncs = 0;
    test::await(createSampleTasks(
        repository, clock, {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")},
        [&] { ++syncs; }, appServices.get()));
    const auto tasks = test::await(repository.allTasks());
    ASSERT_EQ(tasks.size(), 3u);
    std::vector<db::Task> ordered = tasks;
    // Sorted by position first, so the check covers the order given to the tasks and does not
    // depend on the order in which the repository returns them.
    std::sort(ordered.begin(), ordered.end(),
              [](const db::Task& a, const db::Task& b) { return a.position < b.position; });
    EXPECT_EQ(ordered[0].title, u"one");
    EXPECT_EQ(ordered[2].title, u"three");
    for (const db::Task& task : tasks) {
        EXPECT_EQ(task.listId, main.id);
        // A calendar date, as every dated task carries, so Today finds it before and after a sync.
        EXPECT_EQ(task.scheduledDate, QDate(2026, 12, 14).startOfDay());
    }
    // One sync is asked for after all three tasks, not one per task.
    EXPECT_EQ(syncs, 1);
}

// No list is marked as main here, so there is nowhere to put the tasks. Nothing is created, and no
// sync is asked for either.
TEST_F(SampleTasksTest, NoMainListNoTasks)
{
    int syncs = 0;
    test::await(createSampleTasks(
        appServices->repositoryProvider.read(), clock, {QStringLiteral("one")}, [&] { ++syncs; },
        appServices.get()));
    EXPECT_TRUE(test::await(appServices->repositoryProvider.read().allTasks()).empty());
    EXPECT_EQ(syncs, 0);
}

} // namespace
} // namespace tavrik::ui
