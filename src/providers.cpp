/*
 * Builds the feature-level services on top of AppServices: players, lifecycle, today's snapshot,
 * voice input, router and sign-in. FeatureServices holds the providers with the functions that
 * create and dispose of their objects, and Providers forwards to it. The features receive structs
 * of functions that read the other providers when called, which keeps them apart from the root and
 * lets them see its current state. ProviderOverrides can replace the recorder, recognizer,
 * players, speech synthesizer and Google sign-in; the system's own are used otherwise.
 */
#include "providers.h"

#include "core/routing/router.h"
#include "data/audio/audio_duration.h"
#include "features/auth/login_controller.h"
#include "features/home/briefing_card_state.h"
#include "features/home/lists_section_controller.h"
#include "features/lifecycle/app_lifecycle.h"
#include "features/lifecycle/profile_loader.h"
#include "features/media/image_lookups.h"
#include "features/media/media_player.h"
#include "features/media/tts_player.h"
#include "features/motion/today_snapshot.h"
#include "features/motion/today_snapshot_query.h"
#include "features/shell/app_routes.h"
#include "features/shell/not_found_page.h"
#include "features/task_editor/editor_providers.h"
#include "features/today/today_entries.h"
#include "features/voice/device_stt.h"
#include "features/voice/voice_recorder.h"

#include <QGuiApplication>

#include <utility>

namespace tavrik {

namespace {

// The sign-in screen's view of the server client.
class ApiLoginAdapter final : public ui::LoginApi {
public:
    // Takes a function instead of a client, so each call goes to the client that is current at
    // that moment.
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
        // The bool is dropped because the interface promises only completion; a failure skips the
        // continuation and still reaches the caller.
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

// Lives inside Providers and refers back to it, so the functions it hands out are valid only as
// long as the root is.
struct Providers::FeatureServices {
    explicit FeatureServices(Providers& root);

    ui::LoginController::Services loginServices();
    ui::AppLifecycle::Services lifecycleServices();
    // The tests' player when they give one, else Qt's.
    std::unique_ptr<ui::AudioPlayer> makeAudioPlayer() const;

    Providers& root;
    // Its address goes out in loginServices(), so it must outlive each login controller that uses
    // it.
    ApiLoginAdapter loginApi;
    ui::ServiceProvider<ui::AppLifecycle> appLifecycleProvider;
    ui::ServiceProvider<ui::MediaPlayer> mediaPlayerProvider;
    ui::ServiceProvider<ui::TtsPlayer> ttsPlayerProvider;
    ui::StreamProvider<ui::TodaySnapshot> todaySnapshotProvider;
};

Providers::FeatureServices::FeatureServices(Providers& root)
    : root(root)
    , loginApi([&root]() -> api::ApiClient& { return root.apiClientProvider.read(); })
    , appLifecycleProvider(
          [this] {
              auto lifecycle = std::make_unique<ui::AppLifecycle>(lifecycleServices());
              // There may be no GUI application, and then nothing reports state changes.
              if (qGuiApp) {
                  QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, lifecycle.get(),
                                   &ui::AppLifecycle::didChangeAppLifecycleState);
                  // Made after a sign-in, the application is active already: the next return to it is a
                  // resume, not the start.
                  lifecycle->didChangeAppLifecycleState(qGuiApp->applicationState());
              }
              return lifecycle;
          },
          [](ui::AppLifecycle& lifecycle) {
              // Undoes the connection made at creation, so that no state change reaches a
              // lifecycle being disposed of.
              if (qGuiApp)
                  QObject::disconnect(qGuiApp, nullptr, &lifecycle, nullptr);
          })
    , mediaPlayerProvider(
          [this, &root] {
              return std::make_unique<ui::MediaPlayer>(
                  ui::MediaPlayer::Options{.api = &root.apiClientProvider.read(),
                                           .audio = makeAudioPlayer(),
                                           .cacheFolder = root.mediaFolder(),
                                           .probe = audio::probeAudioDuration});
          },
          [](ui::MediaPlayer& player) { player.dispose(); })
    , ttsPlayerProvider(
          [this, &root] {
              // The overrides are looked up when the player is made, not when this provider is set
              // up.
              const ProviderOverrides& overrides = root.m_rootOverrides;
              auto engine = overrides.makeSpeechSynthesizer ? overrides.makeSpeechSynthesizer()
                                                            : ui::makeQtSpeechSynthesizer();
              return std::make_unique<ui::TtsPlayer>(ui::TtsPlayer::Options{
                  .api = &root.apiClientProvider.read(),
                  .engine = [&root] { return root.settings.speechEngine(); },
                  .voice =
                      [&root] {
                          // Each engine has a voice setting of its own. Engine and voice are
                          // functions, so a changed setting counts the next time the player asks.
                          return root.settings.speechEngine() == domain::SpeechEngine::device
                                     ? root.settings.deviceVoice()
                                     : root.settings.elevenVoice();
                      },
                  .audio = makeAudioPlayer(),
                  .device = std::make_unique<ui::DeviceTts>(std::move(engine)),
                  .speechFolder = root.mediaFolder()});
          },
          [](ui::TtsPlayer& player) { player.dispose(); })
    , todaySnapshotProvider([&root] { return ui::watchTodaySnapshot(root.databaseProvider.read()); })
{
}

// The base is built first and is given the overrides as they are; only then are they moved into
// m_rootOverrides, where the features look them up.
Providers::Providers(ProviderOverrides overrides)
    : AppServices(overrides)
    , m_rootOverrides(std::move(overrides))
    , m_featureServices(std::make_unique<FeatureServices>(*this))
{
}

Providers::~Providers()
{
    leaveWindows();
    // Disposed of in the destructor's body, while the services that its functions read still
    // exist.
    m_featureServices->appLifecycleProvider.dispose();
}

QString Providers::recordingsFolder() const
{
    // An empty folder in the overrides counts as not set.
    return m_rootOverrides.recordingsFolder.isEmpty() ? ui::voiceRecordingsFolder()
                                                      : m_rootOverrides.recordingsFolder;
}

ui::MediaPlayer& Providers::mediaPlayer()
{
    return m_featureServices->mediaPlayerProvider.read();
}

ui::TtsPlayer& Providers::ttsPlayer()
{
    return m_featureServices->ttsPlayerProvider.read();
}

ui::ServiceProvider<ui::AppLifecycle>& Providers::appLifecycleProvider()
{
    return m_featureServices->appLifecycleProvider;
}

ui::StreamProvider<ui::TodaySnapshot>& Providers::todaySnapshotProvider()
{
    return m_featureServices->todaySnapshotProvider;
}

// Each call makes a new recorder that belongs to the returned object, with its files going to
// recordingsFolder().
std::unique_ptr<ui::VoiceRecorder> Providers::makeVoiceRecorder() const
{
    auto recorder = m_rootOverrides.makeAudioRecorder ? m_rootOverrides.makeAudioRecorder()
                                                      : voice::makeSystemAudioRecorder();
    return std::make_unique<ui::VoiceRecorder>(std::move(recorder), clock(), recordingsFolder());
}

std::unique_ptr<ui::DeviceStt> Providers::makeDeviceStt() const
{
    // The recognizer is shared, not owned: without an override, each DeviceStt made here works on
    // the same process-wide one.
    auto& recognizer = m_rootOverrides.speechRecognizer ? *m_rootOverrides.speechRecognizer
                                                        : voice::systemSpeechRecognizer();
    return std::make_unique<ui::DeviceStt>(recognizer);
}

ui::Router* Providers::makeRouter(bool loggedIn)
{
    // loginServices() is passed as a function because building the services also starts the
    // sign-in page's state; making the router alone must not do that. loggedIn is copied, so this
    // router keeps redirecting by the state it was made with, and a change of sign-in calls for a
    // new one.
    return new ui::Router(
        ui::appRoutes(*this, [this] { return loginServices(); }),
        [loggedIn](const QString& path) { return ui::signInRedirect(loggedIn, path); },
        [this](const ui::RouteMatch&) { return new ui::NotFoundPage(*this); });
}

QFuture<Json> Providers::loadProfile(int accountGeneration)
{
    // The profile arrives some time after the request, and the account may have changed by then.
    // Both writes, to the database and to the settings, therefore pass the generation given at the
    // start to requireAccount() just before writing. Keep that call first in any write added here.
    return ui::loadProfile({
        .me = [this] { return apiClientProvider.read().me(); },
        .getValue = [this](const QString& key) { return databaseProvider.read().getValue(key); },
        .setValue =
            [this, accountGeneration](const QString& key, const QString& value) {
                requireAccount(accountGeneration);
                return databaseProvider.read().setValue(key, value);
            },
        .applyServerAppearance =
            [this, accountGeneration](const Json& profile) {
                requireAccount(accountGeneration);
                return domain::applyServerAppearance(settingsRef(), profile);
            },
        .context = this,
    });
}

QHash<QString, db::Task> Providers::todayRefsOf(const repo::TaskRecords& tasks) const
{
    return ui::todayRefsOf(tasks);
}

ui::LoginServices Providers::loginServices()
{
    return m_featureServices->loginServices();
}

int Providers::listCardTaskCount() const
{
    return ui::shownTasksPerCard;
}

void Providers::forgetAccountState()
{
    // These two are reached without going through this object, so they do not vanish with it and
    // must be cleared by hand when the account goes.
    ui::BriefingCardState::dismissedDay().set(std::nullopt);
    ui::forgetMediaLookups();
}

void Providers::dropFeatureCaches()
{
    // The editors' providers are looked up as a direct child and may not be there; then there is
    // no cache to drop.
    if (auto* editors = findChild<ui::EditorProviders*>(QString(), Qt::FindDirectChildrenOnly))
        editors->peopleProvider.reset();
}

// Media and speech playback each call this once per player made, so they do not share an audio
// player.
std::unique_ptr<ui::AudioPlayer> Providers::FeatureServices::makeAudioPlayer() const
{
    const ProviderOverrides& overrides = root.m_rootOverrides;
    return overrides.makeAudioPlayer ? overrides.makeAudioPlayer() : ui::makeQtAudioPlayer();
}

// Each function reads its provider when called, not here, so building the lifecycle creates none
// of these services, and a provider that was reset gives its new object.
ui::AppLifecycle::Services Providers::FeatureServices::lifecycleServices()
{
    ui::AppLifecycle::Services services;
    services.runRolloverIfDue = [this] { return root.rolloverProvider.read().runIfDue().then([](bool) {}); };
    services.sync = [this] { return root.syncServiceProvider.read().sync(); };
    services.startPeriodicSync = [this] { root.syncServiceProvider.read().startPeriodic(); };
    // Marks both server-backed values as out of date instead of fetching them here.
    services.reloadServerState = [this] {
        root.invitationsProvider.invalidate();
        root.profileProvider.invalidate();
    };
    // The return type is spelled out because a lambda would otherwise return a copy, not the
    // shared object.
    services.reminders = [this]() -> domain::Reminders& { return root.remindersProvider.read(); };
    services.workSchedule = [this] { return root.settings.workSchedule(); };
    services.reminderTasks = [this] { return root.repositoryProvider.read().reminderTasks(); };
    services.openTaskIdsAmong = [this](const QSet<QString>& ids) {
        return root.repositoryProvider.read().openTaskIdsAmong(ids);
    };
    services.notesWithReminders = [this] { return root.repositoryProvider.read().notesWithReminders(); };
    // A target of a kind other than go or push leaves the current page as it is.
    services.navigate = [this](const ui::TapTarget& target) {
        ui::Router& router = root.routerProvider.read();
        if (target.kind == ui::TapTarget::Kind::go)
            router.go(target.location);
        else if (target.kind == ui::TapTarget::Kind::push)
            router.push(target.location);
    };
    services.quickCapture = [this](const QString& text) { return root.quickCapture(text).then([](bool) {}); };
    return services;
}

// Not a plain getter: it also calls startSignInPage() on the root, so call it once for each
// sign-in page, when that page is made.
ui::LoginController::Services Providers::FeatureServices::loginServices()
{
    ui::LoginController::Services services;
    services.api = &loginApi;
    services.googleSignIn = root.m_rootOverrides.googleSignIn
                                ? ui::GoogleSignIn(root.m_rootOverrides.googleSignIn)
                                : [this](const ui::UnopenedBrowser& unopened) {
                                      // The browser is asked within signIn, so the handler is only
                                      // needed during the call.
                                      root.setUnopenedBrowser(unopened);
                                      // signIn() returns a future, so sign-in may still be running
                                      // when the handler is cleared below; the future is kept to
                                      // be returned after that.
                                      auto signedIn = root.googleAuth().signIn();
                                      root.setUnopenedBrowser({});
                                      return signedIn;
                                  };
    services.accountId = [this] {
        return root.apiClientProvider.read().me().then([](const Json& profile) {
            const std::optional<QString> id = ui::profileIdText(profile);
            // A missing or empty id makes the future fail. Without this check prepareStore() could
            // be handed an empty id to clear the store for.
            if (!id || id->isEmpty())
                throw std::runtime_error("the server gave no account id");
            return *id;
        });
    };
    services.keptChanges = [this] { return sync::keptChanges(root.databaseProvider.read()); };
    // The id identifies the account that the local store is prepared for, and keepChanges is
    // passed on unchanged. keptChanges above reads the same database, so it has to be asked before
    // the store is cleared.
    services.prepareStore = [this](const QString& accountId, bool keepChanges) {
        return sync::clearForAccount(root.databaseProvider.read(), accountId, keepChanges);
    };
    services.forgetSignIn = [this] { return root.apiClientProvider.read().logout(); };
    services.signedIn = [this] { root.accountSignedIn(); };
    // Called before sessionLost() is read, so the value handed over is the one that holds once the
    // page has begun.
    root.startSignInPage();
    services.sessionLost = root.sessionLost();
    // Timers and clock are lent by address and stay the root's, so the controller must not outlive
    // it.
    services.timers = &root.timers();
    services.clock = &root.clock();
    return services;
}

} // namespace tavrik
