/*
 * Keeps the last calendar status read from the server and derives the title, subtitle and flags
 * from it. Connecting, switching, syncing and disconnecting all pass through run(), which lets one
 * action run at a time and reads the status again afterwards. The failure of an action and that of
 * a read are stored apart, so the successful read after a failed action does not wipe out its
 * message.
 */
#include "features/settings/calendar_controller.h"

#include "features/settings/instant_text.h"
#include "l10n/gen/app_localizations.h"

namespace tavrik::ui {

namespace {

// Turns a count into text whatever its JSON type: a missing or null one gives "0", a string is
// taken as it is, and the number 12 is written out as "12".
QString calendarCountText(const Json& answer, const char* key)
{
    const auto found = answer.find(key);
    if (found == answer.end() || found->is_null())
        return QStringLiteral("0");
    if (found->is_string())
        return found->get<QString>();
    return QString::fromStdString(found->dump());
}

} // namespace

CalendarController::CalendarController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
}

// Only a real JSON true counts. A missing key, the number 1 or the string "true" gives false, and
// so does everything before the first load, when the status is an empty object.
bool CalendarController::flag(const char* key) const
{
    const auto found = m_status.find(key);
    return found != m_status.end() && found->is_boolean() && found->get<bool>();
}

QString CalendarController::lastError() const
{
    const auto found = m_status.find("last_error");
    return found != m_status.end() && found->is_string() ? found->get<QString>() : QString();
}

QString CalendarController::title(const AppLocalizations& l10n) const
{
    // Must come first: with no status read, isConnected() is false too, and the title would offer
    // to connect a calendar that may already be connected.
    if (isUnknown())
        return l10n.calendarStatusUnknown();
    return isConnected() ? l10n.calendarConnected() : l10n.calendarConnect();
}

// The first matching case wins, so failures come before states. A failed read is wrapped in its
// own sentence only if no status was ever read; after an earlier success its message is shown as
// it is.
QString CalendarController::subtitle(const AppLocalizations& l10n, const QLocale& locale) const
{
    if (m_error.isEmpty() && isUnknown())
        return l10n.calendarReadFailed(m_readError);
    if (!error().isEmpty())
        return error();
    if (!m_loaded)
        return l10n.calendarChecking();
    if (!isConnected())
        return l10n.calendarExplanation();
    if (!lastError().isEmpty())
        return lastError();
    const auto lastSync = m_status.find("last_sync_at");
    const std::optional<QDateTime> at = lastSync != m_status.end() && lastSync->is_string()
                                            ? localInstant(lastSync->get<QString>())
                                            : std::nullopt;
    if (!at)
        return l10n.calendarNotSyncedYet();
    return l10n.calendarLastSynced(monthDayTime(*at, locale));
}

void CalendarController::load()
{
    m_services.api->gcalStatus().then(this, [this](QFuture<Json> answer) {
        try {
            const Json status = answer.result();
            // An answer that is no object counts as an empty status, which reads as not connected.
            // A failed request, in contrast, leaves the earlier status in place.
            m_status = status.is_object() ? status : Json::object();
            m_loaded = true;
            m_readError.clear();
        } catch (...) {
            m_readError = api::ApiClient::describe(std::current_exception());
        }
        emit changed();
    });
}

void CalendarController::activate()
{
    if (m_busy)
        return;
    if (isUnknown()) {
        // A failed read is no sign of "not connected": ask again rather than connect a second time.
        m_readError.clear();
        // With the read error cleared and still no status, isUnknown() turns false and the
        // subtitle says that the status is being checked.
        emit changed();
        load();
        return;
    }
    if (!isConnected())
        connectCalendar();
}

void CalendarController::run(std::function<QFuture<void>()> action)
{
    if (m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    QFuture<void> started;
    // An action may throw before it returns a future. That is turned into a failed future, so the
    // continuation below still runs; otherwise m_busy would stay set and block later actions.
    try {
        started = action();
    } catch (...) {
        started = QtFuture::makeExceptionalFuture(std::current_exception());
    }
    started.then(this, [this](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            m_error = api::ApiClient::describe(std::current_exception());
        }
        m_busy = false;
        emit changed();
        // The status is read again after a failure too, so the display follows the server and not
        // the assumed result of the action.
        load();
    });
}

void CalendarController::connectCalendar()
{
    // Consent and the request to the server form nested futures, which unwrap() joins into one, so
    // m_busy lasts until both are done. A cancelled consent gives a ready future: no error, no
    // request, just a fresh read of the status.
    run([this] {
        return m_services.authorize()
            .then(this,
                  [this](const std::optional<Json>& authorization) -> QFuture<void> {
                      if (!authorization)
                          return QtFuture::makeReadyFuture();
                      return m_services.api->gcalConnect(*authorization).then(this, [this](const Json&) {
                          if (m_services.scheduleSync)
                              m_services.scheduleSync();
                      });
                  })
            .unwrap();
    });
}

void CalendarController::setSyncEnabled(bool enabled)
{
    run([this, enabled] { return m_services.api->gcalSetEnabled(enabled); });
}

void CalendarController::syncNow()
{
    run([this] {
        return m_services.api->gcalSyncNow().then(this, [this](const Json& answer) {
            if (m_services.scheduleSync)
                m_services.scheduleSync();
            // Reached only if the sync succeeded, and while m_busy is still set, since run()
            // clears it after this step.
            emit synced(calendarCountText(answer, "pushed"), calendarCountText(answer, "pulled"));
        });
    });
}

void CalendarController::disconnectCalendar()
{
    run([this] { return m_services.api->gcalDisconnect(); });
}

} // namespace tavrik::ui
