/*
 * Sits between the settings controls and the stored settings. Each setter compares the wanted
 * value with the current one and calls a domain action only if they differ; the change comes back
 * through the holder's signals, all joined into changed(). The two desktop switches work
 * differently: their state is cached here as an optional, filled by asynchronous calls, and
 * changed() is emitted by hand.
 */
#include "features/settings/settings_controller.h"

namespace tavrik::ui {

SettingsController::SettingsController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    domain::Settings* holder = m_services.settings.settings;
    // The joined signal does not say what changed, so a listener has to read again whatever it
    // shows. A new setting needs its own line here, or its changes go unnoticed.
    connect(holder, &domain::Settings::themeModeChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::paletteChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::localeChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::speechEngineChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::homeLayoutChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::celebrationsChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::elevenVoiceChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::deviceVoiceChanged, this, &SettingsController::changed);
    connect(holder, &domain::Settings::workScheduleChanged, this, &SettingsController::changed);
}

void SettingsController::chooseLanguage(const QString& code)
{
    if (code == language())
        return;
    domain::setLocale(m_services.settings, code);
}

void SettingsController::chooseThemeMode(domain::ThemeMode mode)
{
    if (mode == settings().themeMode())
        return;
    // The empty optional stands for the part this call does not change, here the accent;
    // chooseAccent() leaves out the mode in the same way.
    domain::setAppearance(m_services.settings, mode, std::nullopt);
}

void SettingsController::chooseAccent(const QString& accent)
{
    if (accent == settings().palette())
        return;
    domain::setAppearance(m_services.settings, std::nullopt, accent);
}

void SettingsController::setCelebrations(bool enabled)
{
    if (enabled == settings().celebrations())
        return;
    domain::setCelebrations(m_services.settings, enabled);
}

void SettingsController::chooseLayout(domain::HomeLayout layout)
{
    if (layout == settings().homeLayout())
        return;
    domain::setHomeLayout(m_services.settings, layout);
}

void SettingsController::chooseSpeechEngine(domain::SpeechEngine engine)
{
    // The device engine is refused before the comparison, so a request for it never reaches the
    // write.
    if (engine == domain::SpeechEngine::device || engine == settings().speechEngine())
        return;
    domain::setSpeechEngine(m_services.settings, engine);
}

std::optional<domain::TtsVoice> SettingsController::currentVoice() const
{
    // Each engine keeps its own voice, so switching engines and back brings the earlier choice up
    // again.
    return settings().speechEngine() == domain::SpeechEngine::elevenlabs ? settings().elevenVoice()
                                                                         : settings().deviceVoice();
}

void SettingsController::changeSchedule(const domain::WorkSchedule::Changes& changes)
{
    const domain::WorkSchedule current = settings().workSchedule();
    // Fields left out of the changes keep their current values, so callers name just the one they
    // alter. An edit with no effect yields an equal schedule and writes nothing.
    const domain::WorkSchedule next = current.copyWith(changes);
    if (next == current)
        return;
    domain::setWorkSchedule(m_services.settings, next);
}

void SettingsController::toggleWorkDay(int weekday)
{
    std::set<int> days = settings().workSchedule().days;
    // erase() returns how many elements it removed, so 0 means the day was off and has to be
    // added. From {1, 2, 3}, toggling 2 gives {1, 3}, and toggling it again restores the set. The
    // last day can be removed too, leaving the set empty.
    if (!days.erase(weekday))
        days.insert(weekday);
    changeSchedule({.days = days});
}

void SettingsController::setWorkdayReminder(bool enabled)
{
    changeSchedule({.enabled = enabled});
}

void SettingsController::setWorkdayStart(const domain::TimeOfDay& start)
{
    // The start time can be edited only while the workday reminder is on; the end time depends on
    // the review in the same way.
    if (settings().workSchedule().enabled)
        changeSchedule({.start = start});
}

void SettingsController::setReview(bool enabled)
{
    changeSchedule({.review = enabled});
}

void SettingsController::setWorkdayEnd(const domain::TimeOfDay& end)
{
    if (settings().workSchedule().review)
        changeSchedule({.end = end});
}

void SettingsController::refreshLaunchAtStartup()
{
    if (!m_services.isLaunchAtStartup) {
        // Without an integration the state stays unknown, which also makes
        // canChangeLaunchAtStartup() false.
        m_launchAtStartup.reset();
        emit changed();
        return;
    }
    QFuture<bool> asked;
    // The call itself can throw before there is a future, so this case is caught apart from a
    // failure carried by the future. Both count as off.
    try {
        asked = m_services.isLaunchAtStartup();
    } catch (const std::exception&) {
        m_launchAtStartup = false;
        emit changed();
        return;
    }
    // Taking the future instead of a plain bool lets the continuation run after a failure too;
    // result() then rethrows into the catch below. The context object runs it in this object's
    // thread and drops it if the controller is gone.
    asked.then(this, [this](QFuture<bool> answer) {
        bool on = false;
        try {
            on = answer.result();
        } catch (const std::exception&) {
        }
        m_launchAtStartup = on;
        emit changed();
    });
}

void SettingsController::toggleLaunchAtStartup(bool enabled)
{
    if (!canChangeLaunchAtStartup())
        return;
    // The switch moves only when the system reports the new state.
    m_services.setLaunchAtStartup(enabled).then(this, [this](QFuture<void> done) {
        try {
            // The future is already finished, so this does not block; it only brings out a stored
            // exception. Success or failure, the real state is then read back.
            done.waitForFinished();
        } catch (const std::exception&) {
        }
        refreshLaunchAtStartup();
    });
}

void SettingsController::loadStickyPin()
{
    // With a plain bool parameter the lambda is skipped if the read fails, and the value stays
    // unknown.
    m_services.stickyPinOnStart().then(this, [this](bool pinned) {
        m_stickyPin = pinned;
        emit changed();
    });
}

void SettingsController::toggleStickyPin(bool enabled)
{
    // Tests whether the value has been read, not whether it is true; a known false passes.
    if (!m_stickyPin)
        return;
    // Unlike launch at startup, the new value shows at once and the write follows.
    m_stickyPin = enabled;
    emit changed();
    m_services.setStickyPinOnStart(enabled);
}

} // namespace tavrik::ui
