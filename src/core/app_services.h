#pragma once

#include "core/l10n/localization.h"
#include "core/providers/derived_provider.h"
#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "core/providers/router_provider.h"
#include "core/providers/write_then_sync.h"
#include "data/auth/google_auth.h"
#include "data/db/gen/tables.h"
#include "data/domain/settings.h"
#include "data/repository/task_digests.h"
#include "data/repository/task_records.h"
#include "platform/clock.h"
#include "platform/json.h"
#include "platform/timers.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The services are named here only: a screen includes the header of each service it uses, so that a
// change to one rebuilds only its users.
namespace tavrik::api {
class ApiClient;
}

namespace tavrik::db {
class AppDatabase;
class StoreChangeWatcher;
} // namespace tavrik::db

namespace tavrik::domain {
class LocalRollover;
class Reminders;
struct SettingsRef;
} // namespace tavrik::domain

namespace tavrik::media {
class PendingUploads;
}

namespace tavrik::notify {
class NotificationService;
}

namespace tavrik::repo {
class Repository;
}

namespace tavrik::sync {
class SyncService;
}

namespace tavrik::ui {
class AppLifecycle;
class DesktopWindows;
class DeviceStt;
class MediaPlayer;
class TtsPlayer;
class VoiceRecorder;
class WindowBus;
struct TodaySnapshot;
} // namespace tavrik::ui

namespace tavrik {

// What a window's services are made with; every empty field takes the real service.
struct AppServiceOverrides {
    std::function<std::unique_ptr<db::AppDatabase>()> openDatabase;
    std::function<std::unique_ptr<api::ApiClient>()> makeApiClient;
    notify::NotificationService* notifications = nullptr;
    // The browser sign-in's opener and identity provider; the desktop's browser and the build's
    // settings when not given.
    auth::GoogleAuth::BrowserOpener openBrowser;
    std::optional<auth::OAuthSettings> oauthSettings;
    std::function<QStringList()> preferredLanguages;
    TimerFactory* timers = nullptr;
    const Clock* clock = nullptr;
    // The folder of local media copies; the user's media folder when empty.
    QString mediaFolder;
    // A sticky note's container: another window's "refresh" re-reads the store but starts no sync, so
    // that two windows never answer each other's syncs.
    bool stickyWindow = false;
    // Whether another program syncs the profile at the moment: the floating bubble beside a running main
    // window starts no sync of its own, since both would count on the one sync number in the store.
    std::function<bool()> syncedElsewhere;
    // The messages between the windows of this program; the program's one bus when not given.
    ui::WindowBus* windowBus = nullptr;
};

// What every screen of one window may use: the shared services made on first read and kept for the
// window's life, the state the screens share, the live queries they watch and the one write path. The
// composition root derives from it, makes the window's own parts and answers what only it knows.
class AppServices : public QObject {
    Q_OBJECT
public:
    ~AppServices() override;

    template <class T>
    using Service = ui::ServiceProvider<T>;
    template <class T>
    using Stream = ui::StreamProvider<T>;
    template <class T>
    using Family = ui::ProviderFamily<T>;
    using Lists = std::vector<db::TaskList>;
    using Notes = std::vector<db::Note>;

    // Services.
    Service<api::ApiClient> apiClientProvider;
    Service<db::AppDatabase> databaseProvider;
    Service<repo::Repository> repositoryProvider;
    Service<domain::Reminders> remindersProvider;
    Service<sync::SyncService> syncServiceProvider;
    Service<media::PendingUploads> pendingUploadsProvider;
    Service<domain::LocalRollover> rolloverProvider;
    // The interface language and the catalogue the screens take their texts from.
    Service<ui::Localization> localizationProvider;

    // The ten settings, filled by loadSettings at start.
    domain::Settings settings;

    // State.
    ui::StateProvider<bool> loggedInProvider{false};
    ui::StateProvider<QString> listsSearchProvider;
    ui::RouterProvider routerProvider;
    // The signed-in user's server profile, kept in "profile_json" and taken from there when the server
    // cannot be reached; an empty object when neither has one.
    ui::FutureProvider<Json> profileProvider;
    // The shares offered to the user that wait for an answer.
    ui::FutureProvider<std::vector<Json>> invitationsProvider;
    // The main window's tray, hotkey and sticky windows; empty until its first frame, and in sticky
    // windows.
    ui::StateProvider<ui::DesktopWindows*> desktopProvider{nullptr};

    // Live queries; those marked by space follow the active space.
    Stream<std::optional<db::TaskList>> mainListProvider; // by space
    Stream<Lists> otherListsProvider;                     // by space
    Stream<Lists> archivedListsProvider;                  // by space
    Stream<Lists> allListsProvider;
    Stream<repo::TaskRecords> allTasksProvider;
    Stream<repo::TaskRecords> todayReferencesProvider;
    // Narrow reads of every live task, for what is shown from the start.
    Stream<std::vector<repo::ListCardTasks>> listCardTasksProvider;
    Stream<std::vector<QString>> projectsWithDoneTasksProvider;
    Stream<Notes> notesProvider;                           // by space
    Stream<Notes> allNotesProvider;                        // by space
    Stream<Notes> archivedNotesProvider;                   // by space
    Stream<Notes> meetingsProvider;                        // by space
    Stream<std::vector<db::Project>> projectsProvider;     // by space
    Stream<std::vector<db::ArchiveEntry>> archiveProvider; // by space
    Stream<std::vector<db::Tag>> tagsProvider;

    // Families by id.
    Family<std::optional<db::TaskList>> listProvider;
    Family<repo::TaskRecords> tasksOfListProvider;
    Family<std::optional<db::Note>> noteProvider;
    Family<std::optional<db::Project>> projectProvider;
    Family<Lists> projectListsProvider;
    Family<std::vector<db::ProjectTask>> projectTasksProvider;
    Family<Notes> projectNotesProvider;
    Family<Notes> projectMeetingsProvider;
    Family<std::vector<db::ProjectUpdate>> projectUpdatesProvider;
    Family<std::optional<db::MediaItem>> mediaItemProvider;

    // Today references and the project tasks behind them; a task's comments and server activity.
    // From each referenced item's id to its reference; empty while the tasks load.
    ui::DerivedProvider<QHash<QString, db::Task>> todayRefsProvider;
    Stream<std::vector<db::ProjectTask>> allProjectTasksProvider;
    ui::DerivedProvider<QHash<QString, db::ProjectTask>> projectTaskByIdProvider;
    // The collapsed project groups of Today, in the order they were collapsed; none until loaded.
    ui::StateProvider<std::optional<QStringList>> collapsedTodayGroupsProvider;
    Family<std::vector<db::TaskComment>> taskCommentsProvider;
    // The server's latest activity of a task or project task, fetched afresh for every view that
    // shows it and never kept.
    std::function<QFuture<std::vector<Json>>(const QString& taskId)> taskActivityProvider;

    // The single write path: the operation on the repository, a debounced sync, "refresh" to the
    // other windows; a failed operation skips both follow-ups.
    template <class Op>
    auto write(Op&& op)
    {
        return m_writeThenSync.write(std::forward<Op>(op));
    }

    // The window's own parts, which its composition root makes and keeps: named here only, so that a
    // screen includes the header of the part it uses and a change to one rebuilds only its users.
    // The window's one media player and one read-aloud player.
    virtual ui::MediaPlayer& mediaPlayer() = 0;
    virtual ui::TtsPlayer& ttsPlayer() = 0;
    // What the application does at its start, its returns to the front and its sign-ins.
    virtual Service<ui::AppLifecycle>& appLifecycleProvider() = 0;
    // Every live task's day state with the celebration setting, for the completion celebration.
    virtual Stream<ui::TodaySnapshot>& todaySnapshotProvider() = 0;
    // A new microphone recorder and a new dictation for a voice view, which owns them.
    virtual std::unique_ptr<ui::VoiceRecorder> makeVoiceRecorder() const = 0;
    virtual std::unique_ptr<ui::DeviceStt> makeDeviceStt() const = 0;
    // Where this window's recordings wait for their upload.
    virtual QString recordingsFolder() const = 0;

    // Ends the signed-in account's hold on this window, before its store is emptied: what open editors
    // still hold is written first, then writes and syncs are refused until the next sign-in, and everything
    // cached of the account is dropped.
    void closeAccount();
    // Has every open editor of this window write what it holds at once, as its autosave would later, so
    // that the account's unsent changes counted next include it.
    void savePendingEdits();
    // Whether an account is signed in and owns the store.
    bool isAccountOpen() const { return m_accountOpen; }

    // The window's id on the window bus; "refresh" and "session_lost" go to every other window.
    int windowId() const { return m_windowId; }
    void broadcastRefresh();
    void closeAllStickies();
    // Asks the main window to show itself, and to open the route when one is given.
    void requestShowMain(const std::optional<QString>& route = {});
    // Also receives every message after this container's own handling; an empty handler removes it.
    // Returns the window's id.
    int
    setWindowMessageHandler(std::function<void(const QString& message, const QVariant& argument)> handler);

    // What the settings setters reach.
    domain::SettingsRef settingsRef();
    // The browser consent for Google Calendar; none when it was cancelled or gave no refresh token.
    QFuture<std::optional<Json>> authorizeCalendar();
    // A task for today in the active space's main list from a quick capture; nothing without one.
    // True when the task was written.
    QFuture<bool> quickCapture(const QString& text);

    TimerFactory& timers() const { return *m_timers; }
    const Clock& clock() const { return *m_clock; }
    // Where downloaded media and speech are kept, private to the user.
    QString mediaFolder() const;

    // Returns once the store's thread has finished every job posted so far: before objects that take the
    // next steps of its jobs are destroyed.
    void waitForTheStoreThread();

signals:
    void pendingEditsDue();

protected:
    explicit AppServices(AppServiceOverrides overrides);

    // What only the composition root knows: the window's routes, how a profile is fetched, how a task
    // list tells its today references, how many tasks a list card shows, and what the features keep of
    // an account.
    virtual ui::Router* makeRouter(bool loggedIn) = 0;
    virtual QFuture<Json> loadProfile(int accountGeneration) = 0;
    virtual QHash<QString, db::Task> todayRefsOf(const repo::TaskRecords& tasks) const = 0;
    virtual int listCardTaskCount() const = 0;
    virtual void forgetAccountState() = 0;
    virtual void dropFeatureCaches() = 0;

    // The next step of a sign-in or a sign-out; the sign-in page's services reach these.
    void accountSignedIn();
    void startSignInPage();
    bool sessionLost() const { return m_sessionLost; }
    // The sign-in screen shows the address to open by hand while set.
    void setUnopenedBrowser(std::function<void(const QUrl& address)> unopened);
    auth::GoogleAuth& googleAuth() { return m_googleAuth; }
    // Fails once the account whose fetch it is has been closed.
    void requireAccount(int generation) const;
    // Leaves the window bus and lets the store's thread finish, first thing when the window ends.
    void leaveWindows();

private:
    void installSyncCallbacks(sync::SyncService& service);
    void onWindowMessage(const QString& message, const QVariant& argument);
    ui::WindowBus& windowBus() const;
    // Every window of every program on the profile sees the others' writes: the store file is watched, and
    // its connection tells whether someone else committed.
    void followOtherWriters(db::AppDatabase& database);
    // Another window or program wrote to the file: every live query here reads again, and the change goes
    // to the server soon.
    void rereadStore();
    // Another window of this program wrote: read again, unless the watcher has read that write already.
    void rereadAfterRefresh();
    // Only a main window sends what other windows and programs wrote.
    void sendOthersChangesSoon();
    void onSessionLost();
    // The server data fetched for an account: gone at its end, and again at the next sign-in, so that
    // nothing read in between is taken for the new account's.
    void dropServerCaches();
    repo::Repository& writableRepository();
    bool openSignInPage(const QUrl& address);

    AppServiceOverrides m_overrides;
    TimerFactory* m_timers;
    const Clock* m_clock;
    auth::GoogleAuth m_googleAuth;
    std::function<void(const QUrl& address)> m_unopenedBrowser;
    // The last sign-out came from the sync, not from the user; cleared by the next sign-in.
    bool m_sessionLost = false;
    // Closed from the end of a sign-in until the next completes; the sign-in page is built only then.
    bool m_accountOpen = true;
    // Counts the accounts closed, so that a fetch of an earlier account writes nothing.
    int m_accountGeneration = 0;
    ui::WriteThenSync m_writeThenSync;
    std::function<void(const QString&, const QVariant&)> m_windowMessageHandler;
    int m_windowId;
    bool m_inWindows = true;
    std::unique_ptr<db::StoreChangeWatcher> m_storeWatcher;
    // The watcher read a change that no window's "refresh" has announced yet.
    bool m_readAheadOfRefresh = false;
};

} // namespace tavrik
