/*
 * Builds the surroundings of the media tests and takes them down in a fixed order. The constructor
 * redirects TMPDIR, starts the server, creates a user and passes the overrides to the container,
 * which makes its fake players through the functions given there. Those functions also keep a bare
 * pointer to the fake, so a test can drive an object that the container owns. Media rows come from
 * real uploads, and the server's request counts tell whether something was downloaded again.
 */
#pragma once

#include "signed_in_overrides.h"
#include "media_fakes.h"

#include "async.h"
#include "fake_timers.h"
#include "memory_secure_store.h"
#include "features/media/media_player.h"
#include "features/media/tts_player.h"
#include "providers.h"
#include "test_server/test_server.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tavrik::test {

// One signed-in window's container over the local test server, with the platform's sound output and
// speech engine replaced by fakes and the temporary folder moved to a folder of the test's own.
class MediaWindowTest : public testing::Test {
protected:
    MediaWindowTest()
    {
        // Kept for the destructor to put back. The two temporary folders already exist at this
        // point, since members are built before this body runs, so they lie under the old
        // location.
        m_previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        server.start();
        const auto user = server.createSignedInUser("ana@example.org");
        ProviderOverrides overrides =
            test::signedInOverrides(server, user, secureStore, store.filePath(QStringLiteral("tavrik.db")));
        // The container gets a bare pointer to this member, which is why the destructor resets the
        // container while the fixture still lives.
        overrides.timers = &timers;
        overrides.mediaFolder = temp.filePath(QStringLiteral("media"));
        overrides.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
        overrides.makeAudioPlayer = [this] {
            auto made = std::make_unique<FakeAudioPlayer>();
            // The pointer is noted before the ownership passes on, and it is valid as long as the
            // new owner keeps the player.
            audioPlayers.push_back(made.get());
            return made;
        };
        overrides.makeSpeechSynthesizer = [this] {
            auto made = std::make_unique<FakeSpeechSynthesizer>();
            speech = made.get();
            return made;
        };
        appServices = std::make_unique<Providers>(overrides);
        await(appServices->apiClientProvider.read().loadTokens());
        window.resize(700, 500);
    }
    ~MediaWindowTest() override
    {
        // Views may refer to the container, so they are deleted before it. The window itself is a
        // member and goes later.
        qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        appServices.reset();
        // Runs what the teardown left queued while the server is still up.
        drainEvents();
        server.stop();
        qputenv("TMPDIR", m_previousTemp);
    }

    // Uploads the bytes as a media item of the server and stores the item locally; its row as stored.
    Json storedMedia(const QString& id, const QByteArray& bytes, const QString& fileName,
                     const QString& kind = QStringLiteral("audio"))
    {
        const QString path = store.filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed here so that the bytes are on disk before the upload opens the path.
        file.close();
        const Json row = await(appServices->apiClientProvider.read().uploadMedia(path, kind, id));
        await(appServices->repositoryProvider.read().upsertMedia(row));
        return row;
    }
    void storeMediaWithoutUrl(const QString& id)
    {
        // The row carries no url, which play buttons and images take as nothing to play or show
        // yet.
        await(appServices->repositoryProvider.read().upsertMedia({{"id", id.toStdString()},
                                                                  {"kind", "audio"},
                                                                  {"created_at", "2026-01-01T00:00:00Z"},
                                                                  {"updated_at", "2026-01-01T00:00:00Z"}}));
    }
    ui::MediaPlayer& player() { return appServices->mediaPlayer(); }
    ui::TtsPlayer& ttsPlayer() { return appServices->ttsPlayer(); }
    // The sound output of the media player, made with it.
    FakeAudioPlayer& mediaAudio()
    {
        // Makes the player first, because front() on an empty list is undefined. The first fake
        // belongs to the media player as long as nothing else made a sound output before it.
        player();
        return *audioPlayers.front();
    }
    // The server counts by path, so the scheme, host and query of the URL are dropped.
    int requestsFor(const QString& url) const { return server.requestCount(QUrl(url).path().toStdString()); }

    QTemporaryDir temp;
    QTemporaryDir store;
    testserver::TestServer server;
    MemorySecureStore secureStore;
    FakeTimerFactory timers;
    std::vector<FakeAudioPlayer*> audioPlayers;
    FakeSpeechSynthesizer* speech = nullptr;
    std::unique_ptr<Providers> appServices;
    QWidget window;

private:
    QByteArray m_previousTemp;
};

} // namespace tavrik::test
