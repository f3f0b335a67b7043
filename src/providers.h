#pragma once

#include "core/l10n/localization.h"
#include "core/providers/derived_provider.h"
#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "core/providers/router_provider.h"
#include "core/providers/write_then_sync.h"
#include "data/api/api_client.h"
#include "data/auth/google_auth.h"
#include "data/db/app_database.h"
#include "data/domain/local_rollover.h"
#include "data/domain/reminders.h"
#include "data/domain/settings.h"
#include "data/domain/settings_actions.h"
#include "data/media/pending_uploads.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "features/auth/login_controller.h"
#include "features/lifecycle/app_lifecycle.h"
#include "features/media/media_player.h"
#include "features/media/tts_player.h"
#include "features/motion/today_snapshot.h"
#include "features/voice/device_stt.h"
#include "features/voice/voice_recorder.h"
#include "platform/notify/notification_service.h"
#include "windows/desktop_integration.h"

#include <QObject>

namespace tavrik::db {
class StoreChangeWatcher;
}

namespace tavrik::ui {
class WindowBus;
}

namespace tavrik {

// What a container is made with; every empty field takes the real service.
struct ProviderOverrides {
    std::function<std::unique_ptr<db::AppDatabase>()> openDatabase;
    std::function<std::unique_ptr<api::ApiClient>()> makeApiClient;
    notify::NotificationService* notifications = nullptr;
    ui::GoogleSignIn googleSignIn;
    // The browser sign-in's opener and identity provider; the desktop's browser and the build's
    // settings when not given.
    auth::GoogleAuth::BrowserOpener openBrowser;
    std::optional<auth::OAuthSettings> oauthSettings;
    std::function<QStringList()> preferredLanguages;
    TimerFactory* timers = nullptr;
    const Clock* clock = nullptr;
    // The platform's sound output and speech engine for the media and read-aloud players.
    std::function<std::unique_ptr<ui::AudioPlayer>()> makeAudioPlayer;
    std::function<std::unique_ptr<ui::SpeechSynthesizer>()> makeSpeechSynthesizer;
    // The folder of local media copies; the user's media folder when empty.
    QString mediaFolder;
    // The platform's microphone and speech recognition for the voice views, and where recordings are
    // written; the system's and the user's recordings folder when not given.
    std::function<std::unique_ptr<voice::AudioRecorder>()> makeAudioRecorder;
    voice::SpeechRecognizer* speechRecognizer = nullptr;
    QString recordingsFolder;
    // A sticky note's container: another window's "refresh" re-reads the store but starts no sync, so
    // that two windows never answer each other's syncs.
    bool stickyWindow = false;
    // Whether another program syncs the profile at the moment: the floating bubble beside a running main
    // window starts no sync of its own, since both would count on the one sync number in the store.
    std::function<bool()> syncedElsewhere;
    // The messages between the windows of this program; the program's one bus when not given.
    ui::WindowBus* windowBus = nullptr;
};

// The composition root of one window: every shared service made on first read and kept for the
// container's life, the state the screens share, and the live queries they watch. Screens reach the
// services only through here.
class Providers final : public QObject {
    Q_OBJECT
public:
    explicit Providers(ProviderOverrides overrides = {});
    ~Providers() override;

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
    Service<ui::AppLifecycle> appLifecycleProvider;
    // The interface language and the catalogue the screens take their texts from.
    Service<ui::Localization> localizationProvider;
    // The window's one media player and one read-aloud player.
    Service<ui::MediaPlayer> mediaPlayerProvider;
    Service<ui::TtsPlayer> ttsPlayerProvider;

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
    // The main window's tray, hotkey and window messages; empty until its first frame, and in sticky
    // windows.
    ui::StateProvider<windows::DesktopIntegration*> desktopProvider{nullptr};

    // Live queries; those marked by space follow the active space.
    Stream<std::optional<db::TaskList>> mainListProvider; // by space
    Stream<Lists> otherListsProvider;                     // by space
    Stream<Lists> archivedListsProvider;                  // by space
    Stream<Lists> allListsProvider;
    Stream<repo::TaskRecords> allTasksProvider;
    // Narrow reads of every live task, for what is shown from the start.
    Stream<std::vector<repo::ListCardTasks>> listCardTasksProvider;
    Stream<ui::TodaySnapshot> todaySnapshotProvider;
    Stream<std::vector<QString>> projectsWithDoneTasksProvider;
    Stream<repo::TaskRecords> datedTasksProvider;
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
    // The sign-in screen's services: the server client, the browser sign-in, the store and the flag.
    ui::LoginController::Services loginServices();
    // The browser consent for Google Calendar; none when it was cancelled or gave no refresh token.
    QFuture<std::optional<Json>> authorizeCalendar();
    // A task for today in the active space's main list from a quick capture; nothing without one.
    // True when the task was written.
    QFuture<bool> quickCapture(const QString& text);

    TimerFactory& timers() const { return *m_timers; }
    const Clock& clock() const { return *m_clock; }
    // Where downloaded media and speech are kept, private to the user.
    QString mediaFolder() const;
    // A new microphone recorder and a new dictation for a voice view, which owns them.
    std::unique_ptr<ui::VoiceRecorder> makeVoiceRecorder(QObject* parent = nullptr) const;
    // Where this container's recordings wait for their upload.
    QString recordingsFolder() const;
    std::unique_ptr<ui::DeviceStt> makeDeviceStt(QObject* parent = nullptr) const;

    // Returns once the store's thread has finished every job posted so far: before objects that take the
    // next steps of its jobs are destroyed.
    void waitForTheStoreThread();

signals:
    void pendingEditsDue();

private:
    // The tests' player when they give one, else Qt's.
    std::unique_ptr<ui::AudioPlayer> makeAudioPlayer() const;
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
    // Fails once the account whose fetch it is has been closed.
    void requireAccount(int generation) const;
    bool openSignInPage(const QUrl& address);
    ui::AppLifecycle::Services lifecycleServices();

    ProviderOverrides m_overrides;
    TimerFactory* m_timers;
    const Clock* m_clock;
    std::unique_ptr<ui::LoginApi> m_loginApi;
    auth::GoogleAuth m_googleAuth;
    ui::UnopenedBrowser m_unopenedBrowser;
    // The last sign-out came from the sync, not from the user; cleared by the next sign-in.
    bool m_sessionLost = false;
    // Closed from the end of a sign-in until the next completes; the sign-in page is built only then.
    bool m_accountOpen = true;
    // Counts the accounts closed, so that a fetch of an earlier account writes nothing.
    int m_accountGeneration = 0;
    ui::WriteThenSync m_writeThenSync;
    std::function<void(const QString&, const QVariant&)> m_windowMessageHandler;
    int m_windowId;
    std::unique_ptr<db::StoreChangeWatcher> m_storeWatcher;
    // The watcher read a change that no window's "refresh" has announced yet.
    bool m_readAheadOfRefresh = false;
};

// The interface texts in the window's current language.
inline const AppLocalizations& l10nOf(Providers& providers)
{
    return providers.localizationProvider.read().l10n();
}

} // namespace tavrik
