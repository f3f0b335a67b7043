#include "providers.h"

#include "core/links/open_link.h"
#include "core/routing/router.h"
#include "core/window_bus.h"
#include "data/audio/audio_duration.h"
#include "data/db/store_change_watcher.h"
#include "data/domain/settings_actions.h"
#include "data/media/private_files.h"
#include "data/sync/kept_changes.h"
#include "data/sync/store_session.h"
#include "features/home/briefing_card_state.h"
#include "features/home/lists_section_controller.h"
#include "features/lifecycle/profile_loader.h"
#include "features/media/image_lookups.h"
#include "features/motion/today_snapshot_query.h"
#include "features/shell/app_routes.h"
#include "features/shell/placeholder_pages.h"
#include "features/task_editor/editor_providers.h"
#include "features/today/today_entries.h"
#include "platform/notify/dbus_notification_service.h"

#include <QDebug>
#include <QGuiApplication>

#include <utility>

namespace tavrik {

namespace {

constexpr int maxNotificationsPerPull = 5;

// The sign-in screen's view of the server client.
class ApiLoginAdapter final : public ui::LoginApi {
public:
    explicit ApiLoginAdapter(std::function<api::ApiClient&()> client)
        : m_client(std::move(client))
    {
    }
    QFuture<Json> startEmailLogin(const QString& email, const QString& timezone, int offsetMinutes) override
    {
        return m_client().startEmailLogin(email, timezone, offsetMinutes);
    }
    QFuture<QString> emailLoginStatus(const QString& session) override
    {
        return m_client().emailLoginStatus(session);
    }
    QFuture<void> verifyEmailCode(const QString& email, const QString& code) override
    {
        return m_client().verifyEmailCode(email, code).then([](bool) {});
    }
    QFuture<void> loginWithGoogle(const QString& idToken, const QString& timezone, int offsetMinutes) override
    {
        return m_client().loginWithGoogle(idToken, timezone, offsetMinutes).then([](bool) {});
    }
    QString describe(const std::exception_ptr& error) const override
    {
        return api::ApiClient::describe(error);
    }

private:
    std::function<api::ApiClient&()> m_client;
};

} // namespace

Providers::Providers(ProviderOverrides overrides)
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
              followOtherWriters(*database);
              return database;
          },
          [this](db::AppDatabase& database) {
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
        return std::make_unique<domain::Reminders>(
            service, [this] { return settings.locale(); }, *m_clock);
    })
    , syncServiceProvider([this] {
        auto service =
            std::make_unique<sync::SyncService>(databaseProvider.read(), apiClientProvider.read(), *m_timers);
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
    , appLifecycleProvider(
          [this] {
              auto lifecycle = std::make_unique<ui::AppLifecycle>(lifecycleServices());
              if (qGuiApp) {
                  connect(qGuiApp, &QGuiApplication::applicationStateChanged, lifecycle.get(),
                          &ui::AppLifecycle::didChangeAppLifecycleState);
                  // Made after a sign-in, the application is active already: the next return to it is a
                  // resume, not the start.
                  lifecycle->didChangeAppLifecycleState(qGuiApp->applicationState());
              }
              return lifecycle;
          },
          [](ui::AppLifecycle& lifecycle) {
              if (qGuiApp)
                  QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
          })
    , localizationProvider([this] {
        return std::make_unique<ui::Localization>(
            settings, m_overrides.preferredLanguages ? m_overrides.preferredLanguages : deviceLanguages);
    })
    , mediaPlayerProvider(
          [this] {
              return std::make_unique<ui::MediaPlayer>(
                  ui::MediaPlayer::Options{.api = &apiClientProvider.read(),
                                           .audio = makeAudioPlayer(),
                                           .cacheFolder = mediaFolder(),
                                           .probe = audio::probeAudioDuration});
          },
          [](ui::MediaPlayer& player) { player.dispose(); })
    , ttsPlayerProvider(
          [this] {
              auto engine = m_overrides.makeSpeechSynthesizer ? m_overrides.makeSpeechSynthesizer()
                                                              : ui::makeQtSpeechSynthesizer();
              return std::make_unique<ui::TtsPlayer>(ui::TtsPlayer::Options{
                  .api = &apiClientProvider.read(),
                  .engine = [this] { return settings.speechEngine(); },
                  .voice =
                      [this] {
                          return settings.speechEngine() == domain::SpeechEngine::device
                                     ? settings.deviceVoice()
                                     : settings.elevenVoice();
                      },
                  .audio = makeAudioPlayer(),
                  .device = std::make_unique<ui::DeviceTts>(std::move(engine)),
                  .speechFolder = mediaFolder()});
          },
          [](ui::TtsPlayer& player) { player.dispose(); })
    , routerProvider(loggedInProvider,
                     [this](bool loggedIn) {
                         return new ui::Router(
                             ui::appRoutes(*this),
                             [loggedIn](const QString& path) { return ui::signInRedirect(loggedIn, path); },
                             [this](const ui::RouteMatch&) { return new ui::NotFoundPage(*this); });
                     })
    , profileProvider([this] {
        if (!m_accountOpen)
            return QtFuture::makeReadyFuture(Json::object());
        const int generation = m_accountGeneration;
        return ui::loadProfile({
            .me = [this] { return apiClientProvider.read().me(); },
            .getValue = [this](const QString& key) { return databaseProvider.read().getValue(key); },
            .setValue =
                [this, generation](const QString& key, const QString& value) {
                    requireAccount(generation);
                    return databaseProvider.read().setValue(key, value);
                },
            .applyServerAppearance =
                [this, generation](const Json& profile) {
                    requireAccount(generation);
                    return domain::applyServerAppearance(settingsRef(), profile);
                },
            .context = this,
        });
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
    , listCardTasksProvider(
          [this] { return repositoryProvider.read().watchListCardTasks(ui::shownTasksPerCard); })
    , todaySnapshotProvider([this] { return ui::watchTodaySnapshot(databaseProvider.read()); })
    , projectsWithDoneTasksProvider([this] { return repositoryProvider.read().watchProjectsWithDoneTasks(); })
    , datedTasksProvider([this] { return repositoryProvider.read().watchDatedTasks(); })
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
    , todayRefsProvider(allTasksProvider,
                        [this] {
                            const auto& tasks = allTasksProvider.value();
                            return tasks.hasData() ? ui::todayRefsOf(*tasks.data)
                                                   : QHash<QString, db::Task>{};
                        })
    , allProjectTasksProvider([this] { return repositoryProvider.read().watchAllProjectTasks(); })
    , projectTaskByIdProvider(allProjectTasksProvider,
                              [this] {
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
    , m_loginApi(
          std::make_unique<ApiLoginAdapter>([this]() -> api::ApiClient& { return apiClientProvider.read(); }))
    , m_googleAuth({.openBrowser = [this](const QUrl& address) { return openSignInPage(address); },
                    .settings = m_overrides.oauthSettings.value_or(auth::OAuthSettings::fromBuild()),
                    .timers = m_timers})
    , m_writeThenSync([this]() -> repo::Repository& { return writableRepository(); },
                      [this] { syncServiceProvider.read().schedule(); }, [this] { broadcastRefresh(); }, this)
    , m_windowId(windowBus().registerWindow(
          [this](const QString& message, const QVariant& argument) { onWindowMessage(message, argument); }))
{
    connect(&loggedInProvider, &ui::ProviderNotifier::changed, this, [this] {
        if (loggedInProvider.value())
            m_accountOpen = true;
    });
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

Providers::~Providers()
{
    windowBus().unregisterWindow(m_windowId);
    waitForTheStoreThread();
    appLifecycleProvider.dispose();
    syncServiceProvider.dispose();
    remindersProvider.dispose();
    rolloverProvider.dispose();
    repositoryProvider.dispose();
    databaseProvider.dispose();
}

void Providers::waitForTheStoreThread()
{
    if (!databaseProvider.isMade())
        return;
    // A job the store's thread finishes hands its next step to a service or query by posting to it; a
    // post that meets one while it is being destroyed reaches freed memory. Once the thread is idle, every
    // such step is posted already and goes with the object it was posted to.
    try {
        databaseProvider.read().run([](sql::Connection&) {}).waitForFinished();
    } catch (const std::exception& error) {
        qDebug().noquote() << "store: cannot wait for its thread:" << error.what();
    }
}

void Providers::broadcastRefresh()
{
    windowBus().broadcast(m_windowId, QString::fromLatin1(ui::WindowBus::refresh));
}

void Providers::closeAllStickies()
{
    windowBus().broadcast(m_windowId, QString::fromLatin1(ui::WindowBus::sessionLost));
}

void Providers::requestShowMain(const std::optional<QString>& route)
{
    windowBus().broadcast(m_windowId, QString::fromLatin1(ui::WindowBus::showMain),
                          route ? QVariant(*route) : QVariant());
}

int Providers::setWindowMessageHandler(std::function<void(const QString&, const QVariant&)> handler)
{
    m_windowMessageHandler = std::move(handler);
    return m_windowId;
}

void Providers::onWindowMessage(const QString& message, const QVariant& argument)
{
    if (message == QLatin1String(ui::WindowBus::refresh) && databaseProvider.isMade())
        rereadAfterRefresh();
    if (m_windowMessageHandler)
        m_windowMessageHandler(message, argument);
}

ui::WindowBus& Providers::windowBus() const
{
    return m_overrides.windowBus ? *m_overrides.windowBus : ui::WindowBus::instance();
}

void Providers::followOtherWriters(db::AppDatabase& database)
{
    if (database.filePath().isEmpty())
        return;
    // Told at the next turn of the event loop: the look is cheap, and no window waits for a pause.
    m_storeWatcher = std::make_unique<db::StoreChangeWatcher>(database.filePath());
    connect(m_storeWatcher.get(), &db::StoreChangeWatcher::changed, this, [this, &database] {
        database.changedElsewhere()
            .then(this,
                  [this](bool changed) {
                      if (!changed || !databaseProvider.isMade())
                          return;
                      m_readAheadOfRefresh = true;
                      rereadStore();
                  })
            .onFailed(this, [](const std::exception& error) {
                qDebug().noquote() << "store: cannot tell other writers:" << error.what();
            });
    });
}

void Providers::rereadAfterRefresh()
{
    sendOthersChangesSoon();
    // The look also keeps the watcher from reading the announced write a second time.
    databaseProvider.read()
        .changedElsewhere()
        .then(this,
              [this](bool changed) {
                  const bool readAlready = std::exchange(m_readAheadOfRefresh, false) && !changed;
                  if (!readAlready && databaseProvider.isMade())
                      databaseProvider.read().notifyChanged();
              })
        .onFailed(this, [this](const std::exception&) {
            if (databaseProvider.isMade())
                databaseProvider.read().notifyChanged();
        });
}

void Providers::rereadStore()
{
    databaseProvider.read().notifyChanged();
    sendOthersChangesSoon();
}

void Providers::sendOthersChangesSoon()
{
    if (!m_overrides.stickyWindow)
        syncServiceProvider.read().schedule();
}

QString Providers::mediaFolder() const
{
    return m_overrides.mediaFolder.isEmpty() ? media::userMediaFolder() : m_overrides.mediaFolder;
}

std::unique_ptr<ui::VoiceRecorder> Providers::makeVoiceRecorder(QObject* parent) const
{
    auto recorder =
        m_overrides.makeAudioRecorder ? m_overrides.makeAudioRecorder() : voice::makeSystemAudioRecorder();
    return std::make_unique<ui::VoiceRecorder>(std::move(recorder), *m_clock, recordingsFolder(), parent);
}

QString Providers::recordingsFolder() const
{
    return m_overrides.recordingsFolder.isEmpty() ? ui::voiceRecordingsFolder()
                                                  : m_overrides.recordingsFolder;
}

std::unique_ptr<ui::DeviceStt> Providers::makeDeviceStt(QObject* parent) const
{
    auto& recognizer =
        m_overrides.speechRecognizer ? *m_overrides.speechRecognizer : voice::systemSpeechRecognizer();
    return std::make_unique<ui::DeviceStt>(recognizer, parent);
}

std::unique_ptr<ui::AudioPlayer> Providers::makeAudioPlayer() const
{
    return m_overrides.makeAudioPlayer ? m_overrides.makeAudioPlayer() : ui::makeQtAudioPlayer();
}

void Providers::installSyncCallbacks(sync::SyncService& service)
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
    service.ownsStore = [this] { return m_accountOpen; };
    service.syncedElsewhere = m_overrides.syncedElsewhere;
    // Recordings made offline go up after every successful sync; their tasks then need one more.
    service.onSynced = [this, &service] {
        return pendingUploadsProvider.read().flush().then(&service, [&service](int uploaded) {
            if (uploaded > 0)
                service.schedule(sync::SyncService::followUpDelay);
        });
    };
    // What a flush left queued failed to upload: the sync must not read "Synced" while it waits.
    service.countQueuedRecordings = [this] {
        return databaseProvider.read()
            .getValue(QString::fromLatin1(media::PendingUploads::storageKey))
            .then([](const std::optional<QString>& queue) {
                return int(media::parsePendingUploads(queue).size());
            });
    };
}

bool Providers::openSignInPage(const QUrl& address)
{
    const auto& open = m_overrides.openBrowser ? m_overrides.openBrowser : ui::openLink;
    if (open(address))
        return true;
    if (!m_unopenedBrowser)
        return false;
    // The sign-in screen shows the address to open by hand, and the flow keeps waiting for it.
    m_unopenedBrowser(address);
    return true;
}

void Providers::onSessionLost()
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

void Providers::closeAccount()
{
    savePendingEdits();
    m_accountOpen = false;
    ++m_accountGeneration;
    dropServerCaches();
    listsSearchProvider.set(QString());
    collapsedTodayGroupsProvider.set(std::nullopt);
    ui::BriefingCardState::dismissedDay().set(std::nullopt);
    ui::forgetMediaLookups();
    // Its reminders would show its task and note titles to whoever signs in next.
    if (remindersProvider.isMade()) {
        domain::Reminders& reminders = remindersProvider.read();
        reminders.syncTaskReminders({}, {}, {}).onFailed(this, [](const std::exception& error) {
            qDebug().noquote() << "reminders: not cancelled at sign-out:" << error.what();
        });
        reminders.syncNoteReminders({}).onFailed(this, [](const std::exception& error) {
            qDebug().noquote() << "reminders: not cancelled at sign-out:" << error.what();
        });
    }
}

void Providers::savePendingEdits()
{
    emit pendingEditsDue();
}

void Providers::dropServerCaches()
{
    profileProvider.reset();
    invitationsProvider.reset();
    if (auto* editors = findChild<ui::EditorProviders*>(QString(), Qt::FindDirectChildrenOnly))
        editors->peopleProvider.reset();
}

// Refused from the end of an account's sign-in in this window until the next sign-in: its store is
// emptied under whatever is still open. A first start signed out has no such store.
repo::Repository& Providers::writableRepository()
{
    if (!m_accountOpen && m_accountGeneration > 0)
        throw std::runtime_error("no account is signed in: the change was not saved");
    return repositoryProvider.read();
}

void Providers::requireAccount(int generation) const
{
    if (generation != m_accountGeneration)
        throw std::runtime_error("the account was signed out meanwhile");
}

ui::AppLifecycle::Services Providers::lifecycleServices()
{
    ui::AppLifecycle::Services services;
    services.runRolloverIfDue = [this] { return rolloverProvider.read().runIfDue().then([](bool) {}); };
    services.sync = [this] { return syncServiceProvider.read().sync(); };
    services.startPeriodicSync = [this] { syncServiceProvider.read().startPeriodic(); };
    services.reloadServerState = [this] {
        invitationsProvider.invalidate();
        profileProvider.invalidate();
    };
    services.reminders = [this]() -> domain::Reminders& { return remindersProvider.read(); };
    services.workSchedule = [this] { return settings.workSchedule(); };
    services.reminderTasks = [this] { return repositoryProvider.read().reminderTasks(); };
    services.openTaskIdsAmong = [this](const QSet<QString>& ids) {
        return repositoryProvider.read().openTaskIdsAmong(ids);
    };
    services.notesWithReminders = [this] { return repositoryProvider.read().notesWithReminders(); };
    services.navigate = [this](const ui::TapTarget& target) {
        ui::Router& router = routerProvider.read();
        if (target.kind == ui::TapTarget::Kind::go)
            router.go(target.location);
        else if (target.kind == ui::TapTarget::Kind::push)
            router.push(target.location);
    };
    services.quickCapture = [this](const QString& text) { return quickCapture(text).then([](bool) {}); };
    return services;
}

QFuture<bool> Providers::quickCapture(const QString& text)
{
    repo::Repository& repository = repositoryProvider.read();
    return repository.mainList()
        .then(this,
              [this, text](const std::optional<db::TaskList>& mainList) {
                  if (!mainList)
                      return QtFuture::makeReadyFuture(false);
                  repo::NewTask options;
                  const QDateTime now = m_clock->now();
                  options.scheduledDate = QDateTime(now.date(), QTime(0, 0));
                  return write([id = mainList->id, text, options](repo::Repository& repository) {
                             return repository.createTask(id, text, options);
                         })
                      .then([](const db::Task&) { return true; });
              })
        .unwrap();
}

domain::SettingsRef Providers::settingsRef()
{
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
        if (windows::DesktopIntegration* desktop = desktopProvider.value())
            desktop->refreshTray();
    };
    return ref;
}

QFuture<std::optional<Json>> Providers::authorizeCalendar()
{
    return m_googleAuth.authorizeCalendar();
}

ui::LoginController::Services Providers::loginServices()
{
    ui::LoginController::Services services;
    services.api = m_loginApi.get();
    services.googleSignIn =
        m_overrides.googleSignIn ? m_overrides.googleSignIn : [this](const ui::UnopenedBrowser& unopened) {
            // The browser is asked within signIn, so the handler is only
            // needed during the call.
            m_unopenedBrowser = unopened;
            auto signedIn = m_googleAuth.signIn();
            m_unopenedBrowser = {};
            return signedIn;
        };
    services.accountId = [this] {
        return apiClientProvider.read().me().then([](const Json& profile) {
            const std::optional<QString> id = ui::profileIdText(profile);
            if (!id || id->isEmpty())
                throw std::runtime_error("the server gave no account id");
            return *id;
        });
    };
    services.keptChanges = [this] { return sync::keptChanges(databaseProvider.read()); };
    services.prepareStore = [this](const QString& accountId, bool keepChanges) {
        return sync::clearForAccount(databaseProvider.read(), accountId, keepChanges);
    };
    services.forgetSignIn = [this] { return apiClientProvider.read().logout(); };
    services.signedIn = [this] {
        m_sessionLost = false;
        m_accountOpen = true;
        // Whatever was read while no account was signed in is not this account's.
        dropServerCaches();
        collapsedTodayGroupsProvider.set(std::nullopt);
        loggedInProvider.set(true);
    };
    // The sign-in page is built only while no account is signed in: until one is, the store is no one's.
    m_accountOpen = false;
    services.sessionLost = m_sessionLost;
    services.timers = m_timers;
    services.clock = m_clock;
    return services;
}

} // namespace tavrik
