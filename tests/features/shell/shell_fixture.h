#pragma once

#include "async.h"
#include "fake_browser.h"
#include "fake_clock.h"
#include "fake_notification_service.h"
#include "fake_timers.h"
#include "memory_secure_store.h"
#include "providers.h"
#include "test_server/test_server.h"

#include <QCoreApplication>
#include <QTemporaryDir>

namespace tavrik::test {

struct ShellOptions {
    // The container reads the fixture's clock instead of the system's.
    bool virtualClock = false;
    // The media player's sound output; the system's when empty.
    std::function<std::unique_ptr<ui::AudioPlayer>()> makeAudioPlayer;
};

// One window's container over a fresh store, secure storage in memory, virtual timers and a real
// local server on a loopback port of its own.
class ShellFixture {
public:
    explicit ShellFixture(ShellOptions options = {})
    {
        server.start();
        ProviderOverrides overrides;
        overrides.openDatabase = [this] {
            return std::make_unique<db::AppDatabase>(dir.filePath(QStringLiteral("tavrik.db")));
        };
        overrides.makeApiClient = [this] {
            api::ApiClient::Options options;
            options.serverUrl = QString::fromStdString(server.origin());
            options.secureStore = &secureStore;
            return std::make_unique<api::ApiClient>(options);
        };
        overrides.notifications = &notifications;
        overrides.timers = &timers;
        if (options.virtualClock)
            overrides.clock = &clock;
        const QString origin = QString::fromStdString(server.origin());
        overrides.oauthSettings = auth::OAuthSettings{.authorizationHost = origin, .tokenHost = origin};
        overrides.openBrowser = browser.opener();
        overrides.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
        overrides.makeAudioPlayer = options.makeAudioPlayer;
        // Recordings are named by the clock, which is the same in every test process: a folder shared by
        // test runs side by side would let them write into each other's files.
        overrides.recordingsFolder = dir.filePath(QStringLiteral("recordings"));
        appServices = std::make_unique<Providers>(overrides);
    }
    ~ShellFixture()
    {
        // A sign-in change replaces the router later; the one replaced reads the container until it goes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        appServices.reset();
        server.stop();
    }

    // A stored sign-in, as left by an earlier run of the application.
    void storeSignIn()
    {
        const auto user = server.createSignedInUser("ana@example.org");
        secureStore.set(QStringLiteral("access"), QString::fromStdString(user.tokens.access));
        secureStore.set(QStringLiteral("refresh"), QString::fromStdString(user.tokens.refresh));
    }

    QTemporaryDir dir;
    testserver::TestServer server;
    MemorySecureStore secureStore;
    FakeClock clock;
    FakeNotificationService notifications{clock};
    FakeTimerFactory timers;
    FakeBrowser browser;
    std::unique_ptr<Providers> appServices;
};

} // namespace tavrik::test
