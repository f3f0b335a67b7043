/*
 * Moves settings between the in-memory holder, the key-value store, the application's windows and
 * the server profile. Loading reads the entries in one database job and then fills the holder. A
 * change runs the other way: the holder is updated at once, the write follows, and continuations
 * then refresh windows, copy to the profile or adjust reminders where the setting calls for it.
 * Continuations are bound to ref.settings and hold the SettingsRef by value, but the objects it
 * points to must outlive the work.
 */
#include "data/domain/settings_actions.h"

#include "data/domain/accent_names.h"

#include <QStringList>

namespace tavrik::domain {
namespace {

namespace key {
// Entry names in the store. Renaming one makes loadSettings miss the value saved under the old
// name.
const QString themeMode = QStringLiteral("theme_mode");
const QString palette = QStringLiteral("palette");
const QString locale = QStringLiteral("locale");
const QString activeSpace = QStringLiteral("active_space");
const QString workSchedule = QStringLiteral("work_schedule");
const QString speechEngine = QStringLiteral("speech_engine");
const QString homeLayout = QStringLiteral("home_layout");
const QString celebrations = QStringLiteral("celebrations");
const QString elevenVoice = QStringLiteral("tts_voice_elevenlabs");
const QString deviceVoice = QStringLiteral("tts_voice_device");
} // namespace key

// Carries the raw texts from the database job to the continuation that decodes them; celebrations
// is already decided inside the job.
struct StoredSettings {
    std::optional<QString> speechEngine;
    std::optional<QString> workSchedule;
    std::optional<QString> activeSpace;
    std::optional<QString> locale;
    std::optional<QString> homeLayout;
    bool celebrations = true;
    std::optional<QString> themeMode;
    std::optional<QString> palette;
    std::optional<QString> elevenVoice;
    std::optional<QString> deviceVoice;
};

std::optional<QString> valueOf(sql::Connection& db, const QString& name)
{
    return db::AppDatabase::getValue(db, name);
}

void broadcastRefresh(const SettingsRef& ref)
{
    // Calling an empty std::function would throw, hence the check.
    if (ref.windows.broadcastRefresh)
        ref.windows.broadcastRefresh();
}

// The local change stands whatever happens on the server, so every failure of the copy is dropped.
QFuture<void> copyToProfile(const SettingsRef& ref, const Json& changes)
{
    // Without a server client the copy counts as done, so chains waiting on it go on.
    if (!ref.updateProfile)
        return QtFuture::makeReadyFuture();
    QFuture<void> sent;
    // Catches a std::exception thrown by the call itself; a failure that comes later sits in the
    // future and is handled below.
    try {
        sent = ref.updateProfile(changes);
    } catch (const std::exception&) {
        return QtFuture::makeReadyFuture();
    }
    // Taking the QFuture instead of its result makes the continuation run after a failure too.
    // waitForFinished rethrows the stored exception, and swallowing it there leaves a future that
    // ended normally.
    return sent.then(ref.settings, [](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
        }
    });
}

// Shared by setAppearance and applyServerAppearance. An absent mode or palette leaves that part
// alone in both the holder and the store.
QFuture<void> storeAppearance(const SettingsRef& ref, std::optional<ThemeMode> mode,
                              const std::optional<QString>& palette)
{
    // Resolved once, so the holder and the store get the same palette name.
    const std::optional<QString> paletteName = palette ? std::optional(accentByName(palette)) : std::nullopt;
    if (mode)
        ref.settings->setThemeMode(*mode);
    if (paletteName)
        ref.settings->setPalette(*paletteName);
    // Both writes go in one job and the windows are told after it, so a window that rereads the
    // store finds both. The values are captured by copy because the job may outlive this call.
    return ref.database
        ->run([mode, paletteName](sql::Connection& db) {
            if (mode)
                db::AppDatabase::setValue(db, key::themeMode, nameOf(*mode));
            if (paletteName)
                db::AppDatabase::setValue(db, key::palette, *paletteName);
        })
        .then(ref.settings, [ref] { broadcastRefresh(ref); });
}

// A std::set iterates in ascending order, so {5, 1, 3} gives "1,3,5"; no days give the empty text.
QString joinDays(const std::set<int>& days)
{
    QStringList texts;
    for (int day : days)
        texts << QString::number(day);
    return texts.join(QLatin1Char(','));
}

} // namespace

bool celebrationsEnabled(sql::Connection& db)
{
    // Only an exact "0" turns celebrations off. An empty optional is unequal to any text, so a
    // missing entry counts as on.
    return valueOf(db, key::celebrations) != QLatin1String("0");
}

QFuture<bool> celebrationsEnabled(db::AppDatabase& database)
{
    return database.run([](sql::Connection& db) { return celebrationsEnabled(db); });
}

QFuture<void> loadSettings(Settings& settings, db::AppDatabase& database)
{
    // The job touches only the connection and returns plain values; the continuation runs in the
    // thread of settings, where the setters emit. Their order is also the order of the signals, so
    // a slot for an early one can still read old values of later settings.
    return database
        .run([](sql::Connection& db) {
            StoredSettings stored;
            stored.speechEngine = valueOf(db, key::speechEngine);
            stored.workSchedule = valueOf(db, key::workSchedule);
            stored.activeSpace = valueOf(db, key::activeSpace);
            stored.locale = valueOf(db, key::locale);
            stored.homeLayout = valueOf(db, key::homeLayout);
            stored.celebrations = celebrationsEnabled(db);
            stored.themeMode = valueOf(db, key::themeMode);
            stored.palette = valueOf(db, key::palette);
            stored.elevenVoice = valueOf(db, key::elevenVoice);
            stored.deviceVoice = valueOf(db, key::deviceVoice);
            return stored;
        })
        .then(&settings, [&settings](const StoredSettings& stored) {
            // The device engine is not offered on this platform.
            const SpeechEngine engine =
                speechEngineNamed(stored.speechEngine.value_or(QString())).value_or(SpeechEngine::elevenlabs);
            // A stored "device" is replaced in the holder only; the entry in the store stays as it
            // is.
            settings.setSpeechEngine(engine == SpeechEngine::device ? SpeechEngine::elevenlabs : engine);
            settings.setWorkSchedule(WorkSchedule::decode(stored.workSchedule));
            settings.setActiveSpace(stored.activeSpace.value_or(QStringLiteral("work")));
            settings.setLocale(stored.locale.value_or(QString()));
            settings.setHomeLayout(
                homeLayoutNamed(stored.homeLayout.value_or(QString())).value_or(HomeLayout::autoLayout));
            settings.setCelebrations(stored.celebrations);
            settings.setThemeMode(
                themeModeNamed(stored.themeMode.value_or(QString())).value_or(ThemeMode::system));
            settings.setPalette(accentByName(stored.palette));
            settings.setElevenVoice(TtsVoice::decode(stored.elevenVoice));
            settings.setDeviceVoice(TtsVoice::decode(stored.deviceVoice));
        });
}

QFuture<void> setAppearance(const SettingsRef& ref, std::optional<ThemeMode> mode,
                            const std::optional<QString>& palette)
{
    // Holds only the parts that were given, with the palette resolved as in storeAppearance. A
    // store error skips the copy and reaches the caller.
    Json changes = Json::object();
    if (mode)
        changes["theme_mode"] = nameOf(*mode);
    if (palette)
        changes["palette"] = accentByName(palette);
    // The continuation returns a future itself; unwrap flattens the two, so the caller's future
    // finishes after the copy rather than when it starts.
    return storeAppearance(ref, mode, palette)
        .then(ref.settings, [ref, changes] { return copyToProfile(ref, changes); })
        .unwrap();
}

QFuture<void> applyServerAppearance(const SettingsRef& ref, const Json& profile)
{
    if (!profile.is_object())
        return QtFuture::makeReadyFuture();
    const auto palette = profile.find("palette");
    // A profile without a non-empty palette text is left aside as a whole, its theme_mode
    // included.
    if (palette == profile.end() || !palette->is_string() || palette->get<std::string>().empty())
        return QtFuture::makeReadyFuture();
    const QString paletteName = palette->get<QString>();
    // Stays system when theme_mode is missing or unknown, so {"palette": "indigo"} alone moves a
    // dark window to system.
    ThemeMode mode = ThemeMode::system;
    const auto themeMode = profile.find("theme_mode");
    if (themeMode != profile.end() && themeMode->is_string())
        mode = themeModeNamed(themeMode->get<QString>()).value_or(ThemeMode::system);
    // Nothing differs, so the write and the refresh of the windows are spared.
    if (ref.settings->palette() == accentByName(paletteName) && ref.settings->themeMode() == mode)
        return QtFuture::makeReadyFuture();
    return storeAppearance(ref, mode, paletteName);
}

QFuture<void> setLocale(const SettingsRef& ref, const QString& language)
{
    ref.settings->setLocale(language);
    return ref.database->setValue(key::locale, language).then(ref.settings, [ref] {
        if (ref.windows.refreshTray)
            ref.windows.refreshTray();
        broadcastRefresh(ref);
    });
}

QFuture<void> setActiveSpace(const SettingsRef& ref, const QString& space)
{
    ref.settings->setActiveSpace(space);
    // The supplied function does the storing here; the windows and the profile hear of the new
    // space only once it has succeeded.
    return ref.setActiveSpace(space)
        .then(ref.settings,
              [ref, space] {
                  broadcastRefresh(ref);
                  Json changes = Json::object();
                  changes["active_space"] = space;
                  return copyToProfile(ref, changes);
              })
        .unwrap();
}

QFuture<void> setWorkSchedule(const SettingsRef& ref, const WorkSchedule& schedule)
{
    // Read before the holder is overwritten, because the comparisons further down need the earlier
    // schedule.
    const WorkSchedule old = ref.settings->workSchedule();
    ref.settings->setWorkSchedule(schedule);
    return ref.database->setValue(key::workSchedule, schedule.encode())
        .then(ref.settings, [ref, schedule] { return ref.reminders->scheduleWorkday(schedule); })
        .unwrap()
        .then(ref.settings,
              [ref, schedule, old] {
                  if (schedule.quickCapture != old.quickCapture)
                      ref.reminders->setQuickCapture(schedule.quickCapture);
                  // From here on only the days matter, so a change of the start time alone ends at
                  // this point, with the workday already rescheduled above.
                  if (schedule.days == old.days)
                      return QtFuture::makeReadyFuture();
                  Json changes = Json::object();
                  changes["work_days"] = joinDays(schedule.days);
                  // A failed update ends as a normal future in copyToProfile, so the task
                  // reminders are still synced when the server cannot be reached.
                  return copyToProfile(ref, changes)
                      .then(ref.settings, [ref] { return ref.reminderTasks(); })
                      .unwrap()
                      .then(ref.settings,
                            [ref, schedule](const std::vector<db::Task>& tasks) {
                                return ref.reminders->syncTaskReminders(tasks, schedule.days,
                                                                        ref.openTaskIdsAmong);
                            })
                      .unwrap();
              })
        .unwrap();
}

QFuture<void> setSpeechEngine(const SettingsRef& ref, SpeechEngine engine)
{
    ref.settings->setSpeechEngine(engine);
    return ref.database->setValue(key::speechEngine, nameOf(engine));
}

QFuture<void> setHomeLayout(const SettingsRef& ref, HomeLayout layout)
{
    ref.settings->setHomeLayout(layout);
    return ref.database->setValue(key::homeLayout, nameOf(layout));
}

QFuture<void> setCelebrations(const SettingsRef& ref, bool enabled)
{
    ref.settings->setCelebrations(enabled);
    // Must stay in step with celebrationsEnabled, which looks for "0".
    return ref.database->setValue(key::celebrations, enabled ? QStringLiteral("1") : QStringLiteral("0"));
}

QFuture<void> setTtsVoice(const SettingsRef& ref, SpeechEngine engine, const std::optional<TtsVoice>& voice)
{
    // No voice is stored as the empty text, which TtsVoice::decode reads back as no voice.
    const QString text = voice ? voice->encode() : QString();
    if (engine == SpeechEngine::elevenlabs) {
        ref.settings->setElevenVoice(voice);
        return ref.database->setValue(key::elevenVoice, text);
    }
    // Each engine has its own voice and entry, so choosing one here leaves the other engine's
    // choice alone.
    ref.settings->setDeviceVoice(voice);
    return ref.database->setValue(key::deviceVoice, text);
}

} // namespace tavrik::domain
