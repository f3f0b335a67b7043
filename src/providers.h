#pragma once

#include "core/app_services.h"
// The entry points and the tests reach every service whole through the composition root.
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/local_rollover.h"
#include "data/domain/reminders.h"
#include "data/domain/settings_actions.h"
#include "data/media/pending_uploads.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "platform/notify/notification_service.h"
#include "platform/voice/audio_recorder.h"
#include "platform/voice/speech_recognizer.h"

#include <memory>

namespace tavrik::ui {
class AudioPlayer;
class SpeechSynthesizer;
struct LoginServices;
} // namespace tavrik::ui

namespace tavrik {

// What a window is made with; every empty field takes the real service.
struct ProviderOverrides : AppServiceOverrides {
    // Signs in with Google, showing the address to open by hand when no browser opens.
    std::function<QFuture<std::optional<QString>>(const std::function<void(const QUrl& address)>& unopened)>
        googleSignIn;
    // The platform's sound output and speech engine for the media and read-aloud players.
    std::function<std::unique_ptr<ui::AudioPlayer>()> makeAudioPlayer;
    std::function<std::unique_ptr<ui::SpeechSynthesizer>()> makeSpeechSynthesizer;
    // The platform's microphone and speech recognition for the voice views, and where recordings are
    // written; the system's and the user's recordings folder when not given.
    std::function<std::unique_ptr<voice::AudioRecorder>()> makeAudioRecorder;
    voice::SpeechRecognizer* speechRecognizer = nullptr;
    QString recordingsFolder;
};

// The composition root of one window: the services every screen may use, and what only the entry
// points see: the window's own parts (the players, the recorder and dictation, the lifecycle), the
// routes and the sign-in screen's services.
class Providers final : public AppServices {
    Q_OBJECT
public:
    explicit Providers(ProviderOverrides overrides = {});
    ~Providers() override;

    ui::MediaPlayer& mediaPlayer() override;
    ui::TtsPlayer& ttsPlayer() override;
    Service<ui::AppLifecycle>& appLifecycleProvider() override;
    Stream<ui::TodaySnapshot>& todaySnapshotProvider() override;
    std::unique_ptr<ui::VoiceRecorder> makeVoiceRecorder() const override;
    std::unique_ptr<ui::DeviceStt> makeDeviceStt() const override;
    QString recordingsFolder() const override;

    // The sign-in page's services: the server client, the browser sign-in, the store and the flag.
    ui::LoginServices loginServices();

protected:
    ui::Router* makeRouter(bool loggedIn) override;
    QFuture<Json> loadProfile(int accountGeneration) override;
    QHash<QString, db::Task> todayRefsOf(const repo::TaskRecords& tasks) const override;
    int listCardTaskCount() const override;
    void forgetAccountState() override;
    void dropFeatureCaches() override;

private:
    // The parts made of feature classes, kept out of this header so that its includers do not follow them.
    struct FeatureServices;

    ProviderOverrides m_rootOverrides;
    std::unique_ptr<FeatureServices> m_featureServices;
};

} // namespace tavrik
