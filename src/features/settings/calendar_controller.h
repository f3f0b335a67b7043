#pragma once

#include "data/api/api_client.h"

#include <QLocale>
#include <QObject>

#include <functional>
#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The Google Calendar connection that the server keeps for the user: its status, connecting through
// the browser, the hourly sync on the server, "Sync now" and disconnecting. Events arrive through the
// ordinary pull, so every change asks for a local sync.
class CalendarController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        api::ApiClient* api = nullptr;
        // The browser consent; none when cancelled, timed out or without a refresh token.
        std::function<QFuture<std::optional<Json>>()> authorize;
        std::function<void()> scheduleSync;
    };

    explicit CalendarController(Services services, QObject* parent = nullptr);

    void load();
    bool isLoaded() const { return m_loaded; }
    // No status has been read, and the last attempt failed: whether a calendar is connected is not known.
    bool isUnknown() const { return !m_loaded && !m_readError.isEmpty(); }
    bool isBusy() const { return m_busy; }
    // The failure of the last action; then the failure of the last read of the status.
    const QString& error() const { return m_error.isEmpty() ? m_readError : m_error; }
    bool isConnected() const { return flag("connected"); }
    bool isEnabled() const { return flag("enabled"); }
    QString lastError() const;

    QString title(const AppLocalizations& l10n) const;
    QString subtitle(const AppLocalizations& l10n, const QLocale& locale) const;
    // The subtitle is red: an error here or on the server's last sync.
    bool subtitleIsError() const { return !error().isEmpty() || !lastError().isEmpty(); }

    // The main tile: connects when no calendar is, reads the status again when it is not known.
    void activate();
    void connectCalendar();
    void setSyncEnabled(bool enabled);
    void syncNow();
    void disconnectCalendar();

signals:
    void changed();
    // The counts of a "Sync now" as the server sent them.
    void synced(const QString& pushed, const QString& pulled);

private:
    bool flag(const char* key) const;
    void run(std::function<QFuture<void>()> action);

    Services m_services;
    Json m_status = Json::object();
    bool m_loaded = false;
    bool m_busy = false;
    QString m_error;
    QString m_readError;
};

} // namespace tavrik::ui
