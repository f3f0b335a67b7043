/*
 * Builds and wires the services of one window: the store, the server client, sync, reminders,
 * uploads and the providers the interface reads. Changes travel two ways: this window's writes
 * schedule a sync and are announced to the other windows, while writes made elsewhere arrive as a
 * bus message or through the store watcher and cause a reread. An open-account flag and a
 * generation number, raised at each account closing, decide whether writes are accepted and
 * whether late answers still count. Signing out saves edits before it lowers the flag, and
 * teardown leaves the bus and waits for the store's thread before the database is closed.
 */
#include "core/app_services.h"

#include "core/desktop_windows.h"
#include "core/links/open_link.h"
#include "core/routing/router.h"
#include "core/window_bus.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/db/store_change_watcher.h"
#include "data/domain/local_rollover.h"
#include "data/domain/reminders.h"
#include "data/domain/settings_actions.h"
#include "data/media/pending_uploads.h"
#include "data/media/private_files.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "platform/notify/notification_service.h"
#include "data/sync/kept_changes.h"
#include "data/sync/store_session.h"
#include "platform/notify/dbus_notification_service.h"

#include <QDebug>

#include <utility>

namespace tavrik {

namespace {

// Caps the assigned and the shared notifications separately: of 8 newly assigned tasks the first 5
// are shown, and the other 3 bring no notification.
constexpr int maxNotificationsPerPull = 5;

} // namespace

// The factories read m_overrides, m_clock and m_timers, which stand further down the initializer
// list, so no provider that needs them may be read until those are set.
AppServices::AppServices(AppServiceOverrides overrides)
    : apiClientProvider([this] {
        auto client =
            m_overrides.makeApiClient ? m_overrides.makeApiClient() : std::make_unique<api::ApiClient>();
        // Every window and program of the profile shares the store, which a sign-out marks.
        client->setSignedOutElsewhere([this] { return sync::isSignedOut(databaseProvider.read()); });
        return client;
    })
    , databaseProvider(
          [this] {
              auto database =
                  m_overrides.openDatabase ? m_overrides.openDatabase() : db::AppDatabase::openConnection();
              // The watcher is tied to this database object, so it is made with it and taken down
              // in the closing function below.
              followOtherWriters(*database);
              return database;
          },
          [this](db::AppDatabase& database) {
              // The watcher goes first because its handler holds a reference to this database.
              // Closing is waited for, since the object may be destroyed once this function
              // returns.
              m_storeWatcher.reset();
              database.close().waitForFinished();
          })
    , repositoryProvider(
          [this] { return std::make_unique<repo::Repository>(databaseProvider.read(), *m_clock); })
    , remindersProvider([this] {
        notify::NotificationService& service =
            m_overrides.notifications
                ? *m_overrides.notifications
                : static_cast<notify::NotificationService&>(notify::DBusNotificationService::instance());
        // The locale is passed as a function, not a value, so reminders can ask for the language
        // in force at the time.
        return std::make_unique<domain::Reminders>(
            service, [this] { return settings.locale(); }, *m_clock);
    })
    , syncServiceProvider([this] {
        auto service =
            std::make_unique<sync::SyncService>(databaseProvider.read(), apiClientProvider.read(), *m_timers);
        // Set before the service is handed out, so whoever first reads the provider gets one that
        // already has its callbacks.
        installSyncCallbacks(*service);
        return service;
    })
    , pendingUploadsProvider([this] {
        return std::make_unique<media::PendingUploads>(databaseProvider.read(), apiClientProvider.read(),
                                                       repositoryProvider.read());
    })
    , rolloverProvider([this] {
        return std::make_unique<domain::LocalRollover>(databaseProvider.read(), repositoryProvider.read());
    })
    , localizationProvider([this] {
        return std::make_unique<ui::Localization>(
            settings, m_overrides.preferredLanguages ? m_overrides.preferredLanguages : deviceLanguages);
    })
    , routerProvider(loggedInProvider, [this](bool loggedIn) { return makeRouter(loggedIn); })
    , profileProvider([this] {
        // Without an open account the answer is an empty object and the server is not asked. The
        // sign-in and sign-out steps drop this cached answer so that it is not taken for the next
        // account's.
        if (!m_accountOpen)
            return QtFuture::makeReadyFuture(Json::object());
        // The generation at the time of the request goes along, so that an answer can be matched
        // with the account it was asked for.
        return loadProfile(m_accountGeneration);
    })
    , invitationsProvider([this] {
        if (!m_accountOpen)
            return QtFuture::makeReadyFuture(std::vector<Json>{});
        return apiClientProvider.read().invitations();
    })
    , mainListProvider([this] { return repositoryProvider.read().watchMainList(settings.activeSpace()); })
    , otherListsProvider([this] { return repositoryProvider.read().watchOtherLists(settings.activeSpace()); })
    , archivedListsProvider(
          [this] { return repositoryProvider.read().watchArchivedLists(settings.activeSpace()); })
    , allListsProvider([this] { return repositoryProvider.read().watchAllLists(); })
    , allTasksProvider([this] { return repositoryProvider.read().watchAllTasks(); })
    , todayReferencesProvider([this] { return repositoryProvider.read().watchTodayReferences(); })
    , listCardTasksProvider(
          [this] { return repositoryProvider.read().watchListCardTasks(listCardTaskCount()); })
    , projectsWithDoneTasksProvider([this] { return repositoryProvider.read().watchProjectsWithDoneTasks(); })
    , notesProvider([this] { return repositoryProvider.read().watchNotes(settings.activeSpace()); })
    , allNotesProvider(
          [this] { return repositoryProvider.read().watchAllSpaceNotes(settings.activeSpace()); })
    , archivedNotesProvider(
          [this] { return repositoryProvider.read().watchArchivedNotes(settings.activeSpace()); })
    , meetingsProvider([this] { return repositoryProvider.read().watchMeetings(settings.activeSpace()); })
    , projectsProvider([this] { return repositoryProvider.read().watchProjects(settings.activeSpace()); })
    , archiveProvider([this] { return repositoryProvider.read().watchArchive(settings.activeSpace()); })
    , tagsProvider([this] { return repositoryProvider.read().watchTags(); })
    , listProvider([this](const QString& id) { return repositoryProvider.read().watchList(id); })
    , tasksOfListProvider([this](const QString& id) { return repositoryProvider.read().watchTasks(id); })
    , noteProvider([this](const QString& id) { return repositoryProvider.read().watchNote(id); })
    , projectProvider([this](const QString& id) { return repositoryProvider.read().watchProject(id); })
    , projectListsProvider(
          [this](const QString& id) { return repositoryProvider.read().watchProjectLists(id); })
    , projectTasksProvider(
          [this](const QString& id) { return repositoryProvider.read().watchProjectTasks(id); })
    , projectNotesProvider(
          [this](const QString& id) { return repositoryProvider.read().watchProjectNotes(id); })
    , projectMeetingsProvider(
          [this](const QString& id) { return repositoryProvider.read().watchProjectMeetings(id); })
    , projectUpdatesProvider(
          [this](const QString& id) { return repositoryProvider.read().watchProjectUpdates(id); })
    , mediaItemProvider([this](const QString& id) { return repositoryProvider.read().watchMedia(id); })
    , todayRefsProvider(todayReferencesProvider,
                        [this] {
                            const auto& tasks = todayReferencesProvider.value();
                            // Until the first rows arrive, or if there are none to read, the map
                            // is empty.
                            return tasks.hasData() ? todayRefsOf(*tasks.data) : QHash<QString, db::Task>{};
                        })
    , allProjectTasksProvider([this] { return repositoryProvider.read().watchAllProjectTasks(); })
    , projectTaskByIdProvider(allProjectTasksProvider,
                              [this] {
                                  // Maps id to task for direct lookup; it is empty until the tasks
                                  // have been read, and a repeated id would keep the later task.
                                  QHash<QString, db::ProjectTask> byId;
                                  const auto& tasks = allProjectTasksProvider.value();
                                  if (tasks.hasData())
                                      for (const db::ProjectTask& task : *tasks.data)
                                          byId.insert(task.id, task);
                                  return byId;
                              })
    , taskCommentsProvider([this](const QString& id) { return repositoryProvider.read().watchComments(id); })
    , taskActivityProvider(
          [this](const QString& taskId) { return apiClientProvider.read().activity({.taskId = taskId}); })
    , m_overrides(std::move(overrides))
    , m_timers(m_overrides.timers ? m_overrides.timers : &QtTimerFactory::instance())
    , m_clock(m_overrides.clock ? m_overrides.clock : &SystemClock::instance())
    , m_googleAuth({.openBrowser = [this](const QUrl& address) { return openSignInPage(address); },
                    .settings = m_overrides.oauthSettings.value_or(auth::OAuthSettings::fromBuild()),
                    .timers = m_timers})
    , m_writeThenSync([this]() -> repo::Repository& { return writableRepository(); },
                      [this] { syncServiceProvider.read().schedule(); }, [this] { broadcastRefresh(); }, this)
    , m_windowId(windowBus().registerWindow(
          [this](const QString& message, const QVariant& argument) { onWindowMessage(message, argument); }))
{
    // Only a change to true is taken over. The way back is made by closeAccount() or
    // startSignInPage(), because the flag has to drop before the provider says that nobody is
    // signed in.
    connect(&loggedInProvider, &ui::ProviderNotifier::changed, this, [this] {
        if (loggedInProvider.value())
            m_accountOpen = true;
    });
    // These providers read the active space when they build their query, so a new space means
    // building them again. A new provider that calls settings.activeSpace() has to be added here,
    // or it keeps showing the old space.
    connect(&settings, &domain::Settings::activeSpaceChanged, this, [this] {
        mainListProvider.rebuild();
        otherListsProvider.rebuild();
        archivedListsProvider.rebuild();
        notesProvider.rebuild();
        allNotesProvider.rebuild();
        archivedNotesProvider.rebuild();
        meetingsProvider.rebuild();
        projectsProvider.rebuild();
        archiveProvider.rebuild();
    });
}

// The order matters: first no more window messages and an idle store thread, then the services
// that use the store, then the repository, and the database last. The rollover holds references to
// both repository and database, and the repository one to the database.
AppServices::~AppServices()
{
    leaveWindows();
    syncServiceProvider.dispose();
    remindersProvider.dispose();
    rolloverProvider.dispose();
    repositoryProvider.dispose();
    databaseProvider.dispose();
}

void AppServices::leaveWindows()
{
    // May run more than once, as the destructor calls it again: the exchange lets only the first
    // call unregister the window, while the wait below is repeated.
    if (std::exchange(m_inWindows, false))
        windowBus().unregisterWindow(m_windowId);
    waitForTheStoreThread();
}

void AppServices::waitForTheStoreThread()
{
    // Reading the provider would open the store just to wait for it.
    if (!databaseProvider.isMade())
        return;
    // A job the store's thread finishes hands its next step to a service or query by posting to it; a
    // post that meets one while it is being destroyed reaches freed memory. Once the thread is idle, every
    // such step is posted already and goes with the object it was posted to.
    try {
        // The job itself does nothing; it stands behind the jobs already queued, so its end means
        // they have ended too.
        databaseProvider.read().run([](sql::Connection&) {}).waitForFinished();
    } catch (const std::exception& error) {
        // Only logged, because this also runs in the destructor, where an exception that got out
        // would end the program.
        qDebug().noquote() << "store: cannot wait for its thread:" << error.what();
    }
}

void AppServices::broadcastRefresh()
{
    windowBus().broadcast(m_windowId, QString::fromLatin1(ui::WindowBus::refresh));
}

void AppServices::closeAllStickies()
{
    // Sticky windows are closed with the same message that tells of a lost session; there is no
    // separate one for closing them.
    windowBus().broadcast(m_windowId, QString::fromLatin1(ui::WindowBus::sessionLost));
}

void AppServices::requestShowMain(const std::optional<QString>& route)
{
    // Without a route the argument is an invalid QVariant, so a receiver can tell "just show the
    // window" from a route that is an empty string.
    windowBus().broadcast(m_windowId, QString::fromLatin1(ui::WindowBus::showMain),
                          route ? QVariant(*route) : QVariant());
}

int AppServices::setWindowMessageHandler(std::function<void(const QString&, const QVariant&)> handler)
{
    // There is one handler: a new one replaces the old, and an empty function turns handling off.
    // The returned id is the one this window is registered under on the bus.
    m_windowMessageHandler = std::move(handler);
    return m_windowId;
}

void AppServices::onWindowMessage(const QString& message, const QVariant& argument)
{
    // The reread is started before the handler is called, but its look at the store finishes
    // later, so a handler cannot count on fresh data yet. A store that was not opened has nothing
    // to reread and is not opened for this.
    if (message == QLatin1String(ui::WindowBus::refresh) && databaseProvider.isMade())
        rereadAfterRefresh();
    if (m_windowMessageHandler)
        m_windowMessageHandler(message, argument);
}

ui::WindowBus& AppServices::windowBus() const
{
    return m_overrides.windowBus ? *m_overrides.windowBus : ui::WindowBus::instance();
}

void AppServices::followOtherWriters(db::AppDatabase& database)
{
    // A store without a file path gives the watcher nothing to watch, so m_storeWatcher stays
    // empty.
    if (database.filePath().isEmpty())
        return;
    // Told at the next turn of the event loop: the look is cheap, and no window waits for a pause.
    m_storeWatcher = std::make_unique<db::StoreChangeWatcher>(database.filePath());
    connect(m_storeWatcher.get(), &db::StoreChangeWatcher::changed, this, [this, &database] {
        database.changedElsewhere()
            .then(this,
                  [this](bool changed) {
                      // The look runs asynchronously, so the store may have been closed by the
                      // time its answer arrives; reading the provider then would open it again.
                      if (!changed || !databaseProvider.isMade())
                          return;
                      // Remembers that the watcher was faster than the message about the same
                      // write, so that rereadAfterRefresh() can skip its own reread.
                      m_readAheadOfRefresh = true;
                      rereadStore();
                  })
            .onFailed(this, [](const std::exception& error) {
                qDebug().noquote() << "store: cannot tell other writers:" << error.what();
            });
    });
}

void AppServices::rereadAfterRefresh()
{
    // Scheduled whatever the look below finds: the other window's write still has to reach the
    // server.
    sendOthersChangesSoon();
    // The look also keeps the watcher from reading the announced write a second time.
    databaseProvider.read()
        .changedElsewhere()
        .then(this,
              [this](bool changed) {
                  // Suppose the watcher has already read a write and set the flag: the look now
                  // finds nothing new, and the reread is skipped. With the flag unset, or with a
                  // further change found, the store is read. The exchange stands first so the flag
                  // is cleared in either case.
                  const bool readAlready = std::exchange(m_readAheadOfRefresh, false) && !changed;
                  if (!readAlready && databaseProvider.isMade())
                      databaseProvider.read().notifyChanged();
              })
        .onFailed(this, [this](const std::exception&) {
            // When the look fails nobody knows what changed, so the store is reread anyway: one
            // reread too many costs less than a window with old data.
            if (databaseProvider.isMade())
                databaseProvider.read().notifyChanged();
        });
}

void AppServices::rereadStore()
{
    databaseProvider.read().notifyChanged();
    sendOthersChangesSoon();
}

void AppServices::sendOthersChangesSoon()
{
    // A sticky window leaves sending to others and never schedules a sync from here.
    if (!m_overrides.stickyWindow)
        syncServiceProvider.read().schedule();
}

QString AppServices::mediaFolder() const
{
    return m_overrides.mediaFolder.isEmpty() ? media::userMediaFolder() : m_overrides.mediaFolder;
}

// Ties the sync service to this window. The callbacks capture this object, and one of them the
// service itself, so the service has to be gone before this object is; the destructor disposes of
// it early.
void AppServices::installSyncCallbacks(sync::SyncService& service)
{
    service.onSessionLost = [this] { onSessionLost(); };
    service.onNewlyAssigned = [this](const std::vector<db::ProjectTask>& tasks) {
        const auto count = std::min<std::size_t>(tasks.size(), maxNotificationsPerPull);
        for (std::size_t i = 0; i < count; ++i)
            remindersProvider.read().showAssigned(tasks[i].title,
                                                  QStringLiteral("project:") + tasks[i].projectId);
    };
    service.onNewlyShared = [this](const std::vector<sync::SharedItem>& items) {
        const auto count = std::min<std::size_t>(items.size(), maxNotificationsPerPull);
        for (std::size_t i = 0; i < count; ++i)
            remindersProvider.read().showShared(items[i].ownerName, items[i].name,
                                                items[i].kind + u':' + items[i].id);
    };
    service.broadcastRefresh = [this] { broadcastRefresh(); };
    // Asked at each call, so the answer turns to false as soon as closeAccount() lowers the flag,
    // even in the middle of a sync.
    service.ownsStore = [this] { return m_accountOpen; };
    service.syncedElsewhere = m_overrides.syncedElsewhere;
    // Recordings made offline go up after every successful sync; their tasks then need one more.
    service.onSynced = [this, &service] {
        // A flush that uploaded nothing schedules nothing, which ends the chain: a sync uploads 2
        // recordings and a second sync follows; its flush uploads 0, and no third one comes from
        // here. With the service as context, the step is dropped if the service is destroyed
        // first.
        return pendingUploadsProvider.read().flush().then(&service, [&service](int uploaded) {
            if (uploaded > 0)
                service.schedule(sync::SyncService::followUpDelay);
        });
    };
    // What a flush left queued failed to upload: the sync must not read "Synced" while it waits.
    service.countQueuedRecordings = [this] {
        // Counts from the queue as stored under the uploads' own key, without going through the
        // uploads service.
        return databaseProvider.read()
            .getValue(QString::fromLatin1(media::PendingUploads::storageKey))
            .then([](const std::optional<QString>& queue) {
                return int(media::parsePendingUploads(queue).size());
            });
    };
}

// True means the sign-in can go on, either because the browser opened or because the address was
// handed to the screen. False is returned only when the browser did not open and no screen has
// registered.
bool AppServices::openSignInPage(const QUrl& address)
{
    // The two choices differ in type, so the result is a temporary std::function; binding it to a
    // const reference keeps it alive to the end of the method.
    const auto& open = m_overrides.openBrowser ? m_overrides.openBrowser : ui::openLink;
    if (open(address))
        return true;
    if (!m_unopenedBrowser)
        return false;
    // The sign-in screen shows the address to open by hand, and the flow keeps waiting for it.
    m_unopenedBrowser(address);
    return true;
}

void AppServices::setUnopenedBrowser(std::function<void(const QUrl& address)> unopened)
{
    m_unopenedBrowser = std::move(unopened);
}

// The account is closed first so that new writes are refused while the store is being emptied. The
// provider turns false only when that has ended, well or badly, because the router is rebuilt from
// it and the next sign-in should not meet a store still being cleared.
void AppServices::onSessionLost()
{
    m_sessionLost = true;
    closeAccount();
    closeAllStickies();
    // What was never sent stays for the next sign-in to the same account; the sign-in page counts it.
    sync::clearKeepingChanges(databaseProvider.read())
        .then(this, [this](const sync::KeptChanges&) { loggedInProvider.set(false); })
        .onFailed(this, [this](const std::exception& error) {
            // The sign-in is gone either way; the store is emptied again at the next sign-in.
            qDebug().noquote() << "sync: session lost, store not emptied:" << error.what();
            loggedInProvider.set(false);
        });
}

void AppServices::closeAccount()
{
    // Has to come before the flag drops: after that writableRepository() refuses, and the last
    // edits would be lost.
    savePendingEdits();
    m_accountOpen = false;
    // Makes answers still under way for this account recognisable as old, and from the first raise
    // on makes writableRepository() refuse while no account is open.
    ++m_accountGeneration;
    dropServerCaches();
    listsSearchProvider.set(QString());
    collapsedTodayGroupsProvider.set(std::nullopt);
    forgetAccountState();
    // Its reminders would show its task and note titles to whoever signs in next.
    if (remindersProvider.isMade()) {
        domain::Reminders& reminders = remindersProvider.read();
        // Empty lists say that no reminder is wanted any more, which cancels those there are. A
        // failure is only logged, so it does not hold up the sign-out.
        reminders.syncTaskReminders({}, {}, {}).onFailed(this, [](const std::exception& error) {
            qDebug().noquote() << "reminders: not cancelled at sign-out:" << error.what();
        });
        reminders.syncNoteReminders({}).onFailed(this, [](const std::exception& error) {
            qDebug().noquote() << "reminders: not cancelled at sign-out:" << error.what();
        });
    }
}

void AppServices::savePendingEdits()
{
    // Receivers must be connected directly: a queued slot would run only after closeAccount() has
    // closed the account, too late for its write to be accepted.
    emit pendingEditsDue();
}

void AppServices::dropServerCaches()
{
    // Runs at both ends of a sign-in: at sign-out to forget the old account, and at sign-in to
    // drop the empty answers given while none was open.
    profileProvider.reset();
    invitationsProvider.reset();
    dropFeatureCaches();
}

// The generation is left as it is, so on a first start, still at 0, writableRepository() goes on
// handing out the repository.
void AppServices::startSignInPage()
{
    // The sign-in page is built only while no account is signed in: until one is, the store is no one's.
    m_accountOpen = false;
}

void AppServices::accountSignedIn()
{
    m_sessionLost = false;
    m_accountOpen = true;
    // Whatever was read while no account was signed in is not this account's.
    dropServerCaches();
    collapsedTodayGroupsProvider.set(std::nullopt);
    // Comes last because the router is rebuilt on this change: pages made then must find the
    // account open and the old caches gone.
    loggedInProvider.set(true);
}

// Refused from the end of an account's sign-in in this window until the next sign-in: its store is
// emptied under whatever is still open. A first start signed out has no such store.
repo::Repository& AppServices::writableRepository()
{
    // Three cases: an open account gets the repository; closed at generation 0, a first start,
    // gets it too; closed at generation 1 or more throws.
    if (!m_accountOpen && m_accountGeneration > 0)
        throw std::runtime_error("no account is signed in: the change was not saved");
    return repositoryProvider.read();
}

// For answers that arrive late: a request made at generation 1 and answered after a sign-out has
// raised it to 2 throws here, and inside a continuation that makes the future fail.
void AppServices::requireAccount(int generation) const
{
    if (generation != m_accountGeneration)
        throw std::runtime_error("the account was signed out meanwhile");
}

// The future gives false when there is no main list and true once the task is stored; a refused or
// failed write makes the future fail instead.
QFuture<bool> AppServices::quickCapture(const QString& text)
{
    repo::Repository& repository = repositoryProvider.read();
    return repository.mainList()
        .then(this,
              [this, text](const std::optional<db::TaskList>& mainList) {
                  if (!mainList)
                      return QtFuture::makeReadyFuture(false);
                  repo::NewTask options;
                  const QDateTime now = m_clock->now();
                  // Due today with no time of day: a capture at 14:30 is set to 00:00 of the same
                  // date, by the injected clock.
                  options.scheduledDate = QDateTime(now.date(), QTime(0, 0));
                  // The id, text and options are copied into the job, because mainList is a
                  // reference that ends with this continuation while the write may still be
                  // running. As one branch returns a ready future and the other a pending one,
                  // unwrap() below flattens the nested result.
                  return write([id = mainList->id, text, options](repo::Repository& repository) {
                             return repository.createTask(id, text, options);
                         })
                      .then([](const db::Task&) { return true; });
              })
        .unwrap();
}

domain::SettingsRef AppServices::settingsRef()
{
    // The pointers are not owned and the callbacks capture this object, so the result must not be
    // used after AppServices is gone. Filling it reads the database and reminders providers, while
    // the repository and server client are looked up when a callback runs.
    domain::SettingsRef ref;
    ref.settings = &settings;
    ref.database = &databaseProvider.read();
    ref.reminders = &remindersProvider.read();
    ref.setActiveSpace = [this](const QString& space) {
        return repositoryProvider.read().setActiveSpace(space);
    };
    ref.reminderTasks = [this] { return repositoryProvider.read().reminderTasks(); };
    ref.openTaskIdsAmong = [this](const QSet<QString>& ids) {
        return repositoryProvider.read().openTaskIdsAmong(ids);
    };
    ref.updateProfile = [this](const Json& changes) { return apiClientProvider.read().updateMe(changes); };
    ref.windows.broadcastRefresh = [this] { broadcastRefresh(); };
    ref.windows.refreshTray = [this] {
        // There may be no desktop, and then there is no tray to refresh.
        if (ui::DesktopWindows* desktop = desktopProvider.value())
            desktop->refreshTray();
    };
    return ref;
}

QFuture<std::optional<Json>> AppServices::authorizeCalendar()
{
    // The page for this consent opens through openSignInPage(), so a browser that fails to open is
    // handled as at sign-in.
    return m_googleAuth.authorizeCalendar();
}

} // namespace tavrik
