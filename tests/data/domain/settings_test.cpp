/*
 * Exercises loading and changing user settings against a temporary store, a fixed clock and a fake
 * notification service. The fixture hands the setters a SettingsRef whose callbacks do no real
 * work: they log window and repository calls in one list and profile updates in another. A test
 * usually puts text into the store or calls a setter, waits for its future, then compares three
 * places: the in-memory Settings, the stored text and the logs. That split shows which failures
 * reach the caller and which are swallowed, and in what order the follow-ups run.
 */
#include "data/domain/reminder_ids.h"
#include "data/domain/settings_actions.h"

#include "async.h"
#include "fake_clock.h"
#include "fake_notification_service.h"
#include "temp_store.h"

#include <gtest/gtest.h>

namespace tavrik::domain {
namespace {

// The exception is set and the promise finished before the future is handed out, so the failure is
// already there when a caller waits or attaches a continuation. Waiting on it rethrows the
// std::runtime_error.
QFuture<void> failedFuture(const char* message)
{
    QPromise<void> promise;
    promise.start();
    promise.setException(std::make_exception_ptr(std::runtime_error(message)));
    promise.finish();
    return promise.future();
}

// Member order matters here. C++ initialises members in declaration order, and service takes clock
// while reminders takes service, clock and a lambda that reads settings, so each must stand below
// what it uses.
class SettingsTest : public testing::Test {
protected:
    test::TempStore store;
    // This is a Monday at 10:00. The due times expected further down are worked out from it, so
    // moving the clock changes them.
    test::FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0))};
    test::FakeNotificationService service{clock};
    Settings settings;
    // The locale is read through a lambda each time it is asked for, so a later change to settings
    // needs no new Reminders.
    Reminders reminders{service, [this] { return settings.locale(); }, clock};

    // One list shared by the repository, reminder task, tray and broadcast callbacks, so comparing
    // it also checks their order. Profile updates go to profileCopies instead, so their place
    // relative to these events is not checked.
    QStringList events;
    std::vector<QString> profileCopies;
    bool failProfile = false;
    bool failActiveSpace = false;
    // Copied into the future when reminderTasks runs, so a test has to fill it before calling the
    // setter.
    std::vector<db::Task> tasks;

    // Builds a new SettingsRef on each call, so a test can replace one callback on its own copy
    // without affecting others. It holds raw pointers into the fixture and lambdas that capture
    // this, so it must not outlive the test.
    SettingsRef ref()
    {
        SettingsRef r;
        r.settings = &settings;
        r.database = &store.db();
        r.reminders = &reminders;
        // The event is logged before the failure flag is looked at, so a failed attempt still
        // shows up in events. On success the value goes to the same active_space key that stored()
        // reads back.
        r.setActiveSpace = [this](const QString& space) {
            events << QStringLiteral("repository space ") + space;
            return failActiveSpace ? failedFuture("store is read-only")
                                   : store->setValue(QStringLiteral("active_space"), space);
        };
        r.reminderTasks = [this] {
            events << QStringLiteral("reminder tasks");
            return QtFuture::makeReadyFuture(tasks);
        };
        // Echoes the ids it is given, so no task is ever filtered out as closed.
        r.openTaskIdsAmong = [](const QSet<QString>& ids) { return QtFuture::makeReadyFuture(ids); };
        // The changes are turned into text before the failure flag is checked, so updates that
        // fail are recorded too.
        r.updateProfile = [this](const Json& changes) {
            profileCopies.push_back(dumpJson(changes));
            return failProfile ? failedFuture("offline") : QtFuture::makeReadyFuture();
        };
        r.windows.broadcastRefresh = [this] { events << QStringLiteral("broadcast"); };
        r.windows.refreshTray = [this] { events << QStringLiteral("tray"); };
        return r;
    }

    // Keeps a missing key apart from an empty value: a key that was never written gives an empty
    // optional, while stored empty text gives an optional holding an empty string. Tests rely on
    // this to show that a setter left a key alone.
    std::optional<QString> stored(const char* key)
    {
        return test::await(store->getValue(QString::fromLatin1(key)));
    }
    // Writes straight to the store and bypasses the setters, so the Settings object does not
    // change until load() runs.
    void put(const char* key, const QString& value)
    {
        test::await(store->setValue(QString::fromLatin1(key), value));
    }
    void load() { test::await(loadSettings(settings, store.db())); }
};

TEST_F(SettingsTest, EmptyStoreLoadsTheDefaults)
{
    load();
    EXPECT_EQ(settings.themeMode(), ThemeMode::system);
    EXPECT_EQ(settings.palette(), QStringLiteral("indigo"));
    EXPECT_EQ(settings.locale(), QString());
    EXPECT_EQ(settings.activeSpace(), QStringLiteral("work"));
    EXPECT_EQ(settings.speechEngine(), SpeechEngine::elevenlabs);
    EXPECT_EQ(settings.homeLayout(), HomeLayout::autoLayout);
    EXPECT_TRUE(settings.celebrations());
    EXPECT_FALSE(settings.elevenVoice());
    EXPECT_FALSE(settings.deviceVoice());
    EXPECT_EQ(settings.workSchedule(), WorkSchedule());
    // Takes only the database and not the Settings object, so it has to reach the same default
    // from the missing key by itself.
    EXPECT_TRUE(test::await(celebrationsEnabled(store.db())));
}

TEST_F(SettingsTest, LoadReadsStoredValues)
{
    put("theme_mode", QStringLiteral("dark"));
    put("palette", QStringLiteral("rose"));
    put("locale", QStringLiteral("ar"));
    put("active_space", QStringLiteral("personal"));
    put("speech_engine", QStringLiteral("device"));
    put("home_layout", QStringLiteral("combined"));
    put("celebrations", QStringLiteral("0"));
    // A voice is stored as its id, the character with code 1, and its name.
    put("tts_voice_elevenlabs", QStringLiteral("v1") + QChar(1) + QStringLiteral("Rachel"));
    put("tts_voice_device", QStringLiteral("ar-SA"));
    // The fields are enabled, start, days, end, review and quick capture. This text means on,
    // 8:30, Monday, Wednesday and Friday, until 17:00, with review on and quick capture off.
    put("work_schedule", QStringLiteral("1|8:30|1,3,5|17:0|1|0"));
    load();

    EXPECT_EQ(settings.themeMode(), ThemeMode::dark);
    EXPECT_EQ(settings.palette(), QStringLiteral("rose"));
    EXPECT_EQ(settings.locale(), QStringLiteral("ar"));
    EXPECT_EQ(settings.activeSpace(), QStringLiteral("personal"));
    EXPECT_EQ(settings.speechEngine(), SpeechEngine::elevenlabs); // the device engine is not offered here
    EXPECT_EQ(settings.homeLayout(), HomeLayout::combined);
    EXPECT_FALSE(settings.celebrations());
    EXPECT_EQ(settings.elevenVoice(), (TtsVoice{QStringLiteral("v1"), QStringLiteral("Rachel"), {}, {}}));
    // The stored text has no separator, so all of it serves as both id and name.
    EXPECT_EQ(settings.deviceVoice(), (TtsVoice{QStringLiteral("ar-SA"), QStringLiteral("ar-SA"), {}, {}}));
    EXPECT_EQ(settings.workSchedule(), WorkSchedule::decode(QStringLiteral("1|8:30|1,3,5|17:0|1|0")));
    EXPECT_FALSE(test::await(celebrationsEnabled(store.db())));
}

TEST_F(SettingsTest, LoadNormalisesWhatItDoesNotKnow)
{
    // These four start away from their defaults. Had load() merely skipped unknown text, the old
    // values would remain and the checks below would fail.
    settings.setThemeMode(ThemeMode::light);
    settings.setPalette(QStringLiteral("teal"));
    settings.setHomeLayout(HomeLayout::separate);
    settings.setCelebrations(false);
    put("theme_mode", QStringLiteral("sepia"));
    put("palette", QStringLiteral("pink"));
    put("home_layout", QStringLiteral("grid"));
    // Unlike "0", which turns celebrations off, this unknown text leaves them at the default, on.
    put("celebrations", QStringLiteral("no"));
    put("active_space", QString());
    put("locale", QString());
    put("work_schedule", QStringLiteral("garbage"));
    put("tts_voice_elevenlabs", QString());
    load();

    EXPECT_EQ(settings.themeMode(), ThemeMode::system);
    EXPECT_EQ(settings.palette(), QStringLiteral("indigo"));
    EXPECT_EQ(settings.homeLayout(), HomeLayout::autoLayout);
    EXPECT_TRUE(settings.celebrations());
    EXPECT_EQ(settings.activeSpace(), QString()); // stored empty stays empty
    EXPECT_EQ(settings.locale(), QString());
    EXPECT_EQ(settings.workSchedule(), WorkSchedule());
    EXPECT_FALSE(settings.elevenVoice());
}

// Listeners can see the sequence in which the holders change, so it is pinned down here.
// Reordering the assignments in the load breaks this test even when the final values are the same.
TEST_F(SettingsTest, LoadSetsTheHoldersInItsFixedOrder)
{
    // Start every holder away from what is stored, so each one changes.
    settings.setSpeechEngine(SpeechEngine::device);
    // The store is empty in this test, so the load moves every holder back to its default. Here a
    // schedule that is switched on returns to one that is off.
    settings.setWorkSchedule(WorkSchedule().copyWith({.enabled = true}));
    settings.setActiveSpace(QStringLiteral("personal"));
    settings.setLocale(QStringLiteral("ar"));
    settings.setHomeLayout(HomeLayout::combined);
    settings.setCelebrations(false);
    settings.setThemeMode(ThemeMode::dark);
    settings.setPalette(QStringLiteral("rose"));
    settings.setElevenVoice(TtsVoice{QStringLiteral("a"), QStringLiteral("a"), {}, {}});
    settings.setDeviceVoice(TtsVoice{QStringLiteral("b"), QStringLiteral("b"), {}, {}});

    QStringList order;
    // The inner lambda keeps the name as a bare pointer, which works because the arguments are
    // string literals. It also refers to the local list, so no holder may change once that list is
    // gone.
    auto record = [&](const char* name) { return [&order, name] { order << QString::fromLatin1(name); }; };
    // Connecting only after the holders were moved keeps the preparation above out of the recorded
    // order.
    QObject::connect(&settings, &Settings::speechEngineChanged, record("speech_engine"));
    QObject::connect(&settings, &Settings::workScheduleChanged, record("work_schedule"));
    QObject::connect(&settings, &Settings::activeSpaceChanged, record("active_space"));
    QObject::connect(&settings, &Settings::localeChanged, record("locale"));
    QObject::connect(&settings, &Settings::homeLayoutChanged, record("home_layout"));
    QObject::connect(&settings, &Settings::celebrationsChanged, record("celebrations"));
    QObject::connect(&settings, &Settings::themeModeChanged, record("theme_mode"));
    QObject::connect(&settings, &Settings::paletteChanged, record("palette"));
    QObject::connect(&settings, &Settings::elevenVoiceChanged, record("tts_voice_elevenlabs"));
    QObject::connect(&settings, &Settings::deviceVoiceChanged, record("tts_voice_device"));
    load();

    // Exact equality also demands that each signal fires once: a holder set twice with different
    // values on the way would add an entry.
    EXPECT_EQ(order, (QStringList{"speech_engine", "work_schedule", "active_space", "locale", "home_layout",
                                  "celebrations", "theme_mode", "palette", "tts_voice_elevenlabs",
                                  "tts_voice_device"}));
}

// An empty optional means "leave this one alone". The mode is neither written to the store nor put
// into the update for the server.
TEST_F(SettingsTest, AppearanceWithOnlyAPaletteStoresAndSendsOnlyThePalette)
{
    test::await(setAppearance(ref(), std::nullopt, QStringLiteral("rose")));
    EXPECT_EQ(settings.palette(), QStringLiteral("rose"));
    EXPECT_EQ(stored("palette"), QStringLiteral("rose"));
    EXPECT_FALSE(stored("theme_mode"));
    EXPECT_EQ(events, QStringList{QStringLiteral("broadcast")});
    EXPECT_EQ(profileCopies, std::vector<QString>{QStringLiteral(R"({"palette":"rose"})")});
}

TEST_F(SettingsTest, AppearanceNormalisesThePaletteAndAlwaysBroadcastsAndSends)
{
    // An unknown palette is replaced before it is stored and sent, so "chartreuse" reaches neither
    // place and "indigo" is found in both.
    test::await(setAppearance(ref(), ThemeMode::dark, QStringLiteral("chartreuse")));
    EXPECT_EQ(settings.themeMode(), ThemeMode::dark);
    EXPECT_EQ(stored("theme_mode"), QStringLiteral("dark"));
    EXPECT_EQ(stored("palette"), QStringLiteral("indigo"));

    // With nothing to change, the call still broadcasts once and sends an empty object. Callers
    // who want to avoid that must not make the call.
    test::await(setAppearance(ref(), std::nullopt, std::nullopt));
    EXPECT_EQ(events, (QStringList{QStringLiteral("broadcast"), QStringLiteral("broadcast")}));
    // Text is compared, so the order of the keys counts: theme_mode is put in before palette.
    EXPECT_EQ(profileCopies,
              (std::vector<QString>{QStringLiteral(R"({"theme_mode":"dark","palette":"indigo"})"),
                                    QStringLiteral("{}")}));
}

// Covers three ways in which the copy to the server can go wrong: a future that fails, a callback
// that is not set, and a callback that throws before returning a future. In each the setter's own
// future succeeds, because the local value is already what counts.
TEST_F(SettingsTest, FailedServerCopiesLeaveTheLocalChangeInPlace)
{
    failProfile = true;
    EXPECT_NO_THROW(test::await(setAppearance(ref(), ThemeMode::light, std::nullopt)));
    EXPECT_NO_THROW(test::await(setActiveSpace(ref(), QStringLiteral("personal"))));
    EXPECT_EQ(stored("theme_mode"), QStringLiteral("light"));
    EXPECT_EQ(stored("active_space"), QStringLiteral("personal"));

    SettingsRef withoutServer = ref();
    withoutServer.updateProfile = {};
    EXPECT_NO_THROW(test::await(setAppearance(withoutServer, ThemeMode::dark, std::nullopt)));

    SettingsRef throwing = ref();
    // This throws during the call itself, so handling failures only on the returned future would
    // not be enough.
    throwing.updateProfile = [](const Json&) -> QFuture<void> { throw std::runtime_error("no client"); };
    EXPECT_NO_THROW(test::await(setAppearance(throwing, ThemeMode::system, std::nullopt)));
    EXPECT_EQ(stored("theme_mode"), QStringLiteral("system"));
}

TEST_F(SettingsTest, ServerAppearanceIsAppliedOnlyWhenItDiffers)
{
    // Both values equal the defaults the fixture starts with, so there is nothing to apply.
    test::await(applyServerAppearance(ref(), Json::parse(R"({"palette":"indigo","theme_mode":"system"})")));
    // An empty palette, one that is not text, a missing one and a document that is not an object
    // each cause the whole answer to be ignored. The dark mode beside them is not applied either.
    test::await(applyServerAppearance(ref(), Json::parse(R"({"palette":"","theme_mode":"dark"})")));
    test::await(applyServerAppearance(ref(), Json::parse(R"({"palette":3,"theme_mode":"dark"})")));
    test::await(applyServerAppearance(ref(), Json::parse(R"({"theme_mode":"dark"})")));
    test::await(applyServerAppearance(ref(), Json::parse(R"([1])")));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_FALSE(stored("theme_mode"));
    EXPECT_EQ(settings.themeMode(), ThemeMode::system);

    test::await(applyServerAppearance(ref(), Json::parse(R"({"palette":"emerald","theme_mode":"dark"})")));
    EXPECT_EQ(settings.palette(), QStringLiteral("emerald"));
    EXPECT_EQ(settings.themeMode(), ThemeMode::dark);
    EXPECT_EQ(stored("palette"), QStringLiteral("emerald"));
    EXPECT_EQ(stored("theme_mode"), QStringLiteral("dark"));

    // An unknown mode counts as system; an unknown palette as indigo.
    test::await(applyServerAppearance(ref(), Json::parse(R"({"palette":"mauve","theme_mode":7})")));
    EXPECT_EQ(settings.palette(), QStringLiteral("indigo"));
    EXPECT_EQ(settings.themeMode(), ThemeMode::system);
    // Two of the six calls changed something, and each broadcast once.
    EXPECT_EQ(events, (QStringList{QStringLiteral("broadcast"), QStringLiteral("broadcast")}));
    // Values that came from the server are not sent back to it.
    EXPECT_TRUE(profileCopies.empty());
}

// The order is tray first, then broadcast, and the locale is not copied to the profile.
TEST_F(SettingsTest, LocaleRefreshesTheTrayThenTheOtherWindows)
{
    test::await(setLocale(ref(), QStringLiteral("ar")));
    EXPECT_EQ(settings.locale(), QStringLiteral("ar"));
    EXPECT_EQ(stored("locale"), QStringLiteral("ar"));
    EXPECT_EQ(events, (QStringList{QStringLiteral("tray"), QStringLiteral("broadcast")}));

    SettingsRef stickyWindow = ref();
    // Without a tray callback that step is passed over and the broadcast still happens, which
    // makes three events: tray, broadcast, broadcast.
    stickyWindow.windows.refreshTray = {};
    test::await(setLocale(stickyWindow, QString()));
    // An empty locale is kept as empty text under its key; the key is not removed.
    EXPECT_EQ(stored("locale"), QString());
    EXPECT_EQ(events.last(), QStringLiteral("broadcast"));
    EXPECT_EQ(events.size(), 3);
    EXPECT_TRUE(profileCopies.empty());
}

// The value is written by the repository callback and not by the setter directly, so the broadcast
// has to wait until that callback has finished.
TEST_F(SettingsTest, ActiveSpaceGoesThroughTheRepositoryThenBroadcastsAndCopies)
{
    test::await(setActiveSpace(ref(), QStringLiteral("personal")));
    EXPECT_EQ(settings.activeSpace(), QStringLiteral("personal"));
    EXPECT_EQ(events,
              (QStringList{QStringLiteral("repository space personal"), QStringLiteral("broadcast")}));
    EXPECT_EQ(profileCopies, std::vector<QString>{QStringLiteral(R"({"active_space":"personal"})")});
}

// The counterpart to failed server copies: when the local write fails, the caller gets the
// exception, and neither the broadcast nor the profile update takes place.
TEST_F(SettingsTest, StoreFailureReachesTheCallerAndSkipsTheFollowUps)
{
    failActiveSpace = true;
    EXPECT_THROW(test::await(setActiveSpace(ref(), QStringLiteral("personal"))), std::runtime_error);
    EXPECT_EQ(events, QStringList{QStringLiteral("repository space personal")});
    EXPECT_TRUE(profileCopies.empty());
}

TEST_F(SettingsTest, ChangingOnlyTheStartTimeRearmsTheWorkDayOnly)
{
    // The days stay at the default, Monday to Friday. That is why the profile update and the
    // reload of the task reminders are both expected to be left out.
    const WorkSchedule schedule = WorkSchedule().copyWith({.enabled = true, .start = TimeOfDay{8, 0}});
    test::await(setWorkSchedule(ref(), schedule));
    EXPECT_EQ(settings.workSchedule(), schedule);
    EXPECT_EQ(stored("work_schedule"), QStringLiteral("1|8:0|1,2,3,4,5|18:0|0|0"));
    // One entry for each of the five work days.
    EXPECT_EQ(service.scheduled.size(), 5u);
    // It is Monday 10:00, so the next Tuesday at 8:00 is the following day, 3 March.
    EXPECT_EQ(service.scheduled.at(900002).at, QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
    EXPECT_TRUE(profileCopies.empty());
    EXPECT_FALSE(events.contains(QStringLiteral("reminder tasks")));
    EXPECT_FALSE(events.contains(QStringLiteral("broadcast")));
}

// Changing the work days has wider effects than changing the times: the days go to the server, and
// tasks recurring on "weekdays" must be scheduled again, since they follow these days.
TEST_F(SettingsTest, ChangingTheDaysCopiesThemAndRearmsTheTaskReminders)
{
    db::Task weekdays;
    weekdays.id = QStringLiteral("t1");
    weekdays.title = QStringLiteral("Stand-up");
    weekdays.isRecurring = true;
    weekdays.recurrence = QStringLiteral("weekdays");
    weekdays.reminderTime = QStringLiteral("9:15");
    tasks = {weekdays};

    test::await(setWorkSchedule(ref(), WorkSchedule().copyWith({.days = std::set<int>{3, 1}})));
    // The set sorts the days, so {3, 1} is sent as "1,3". The other fields of the schedule are not
    // sent.
    EXPECT_EQ(profileCopies, std::vector<QString>{QStringLiteral(R"({"work_days":"1,3"})")});
    EXPECT_EQ(events, QStringList{QStringLiteral("reminder tasks")});
    std::set<int> ids;
    for (const auto& [id, entry] : service.scheduled)
        ids.insert(id);
    // The schedule itself is off by default and adds no entries, so the ids are just those of task
    // t1 on days 1 and 3.
    EXPECT_EQ(ids, (std::set<int>{repeatingTaskReminderId(QStringLiteral("t1"), 1),
                                  repeatingTaskReminderId(QStringLiteral("t1"), 3)}));
}

// A failure in the notification service is passed on, unlike a failed server copy. The schedule
// has been stored by then, so a caller who catches the error must not assume that the old one is
// still in place.
TEST_F(SettingsTest, ReminderFailureReachesTheCallerOfTheScheduleSetter)
{
    service.failInitialize = true;
    const WorkSchedule schedule = WorkSchedule().copyWith({.review = true});
    EXPECT_THROW(test::await(setWorkSchedule(ref(), schedule)), notify::NotificationError);
    EXPECT_EQ(stored("work_schedule"), schedule.encode());
}

TEST_F(SettingsTest, PlainSettersOnlyStore)
{
    const SettingsRef r = ref();
    test::await(setSpeechEngine(r, SpeechEngine::device));
    test::await(setHomeLayout(r, HomeLayout::separate));
    test::await(setCelebrations(r, false));
    test::await(setTtsVoice(
        r, SpeechEngine::elevenlabs,
        TtsVoice{QStringLiteral("v9"), QStringLiteral("Nova"), QStringLiteral("warm"), std::nullopt}));
    // Clearing a voice stores empty text, which loads as no voice.
    test::await(setTtsVoice(r, SpeechEngine::device, std::nullopt));

    // The setter stores the engine as given. The switch to another engine, seen when loading,
    // happens on reading.
    EXPECT_EQ(stored("speech_engine"), QStringLiteral("device"));
    EXPECT_EQ(stored("home_layout"), QStringLiteral("separate"));
    EXPECT_EQ(stored("celebrations"), QStringLiteral("0"));
    EXPECT_EQ(stored("tts_voice_elevenlabs"), QStringLiteral("v9") + QChar(1) + QStringLiteral("Nova"));
    EXPECT_EQ(stored("tts_voice_device"), QString());
    EXPECT_EQ(settings.homeLayout(), HomeLayout::separate);
    EXPECT_FALSE(settings.celebrations());
    // The detail lives only in memory: the stored text above holds just id and name, so it is gone
    // after the next load.
    EXPECT_EQ(settings.elevenVoice()->detail, QStringLiteral("warm"));
    EXPECT_FALSE(settings.deviceVoice());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(profileCopies.empty());

    test::await(setCelebrations(r, true));
    EXPECT_EQ(stored("celebrations"), QStringLiteral("1"));
}

} // namespace
} // namespace tavrik::domain
