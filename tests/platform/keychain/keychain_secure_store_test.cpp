#include "platform/keychain/keychain_secure_store.h"

#include "async.h"

#include <QProcess>

#include <gtest/gtest.h>

// Runs against a real keyring daemon on a private session bus (scripts/with_keyring.sh under
// dbus-run-session).
namespace tavrik::keychain {
namespace {

const QString service = QStringLiteral("TavrikKeychainTest");

// Stores a value the way another program would, past every store of this process.
void storeFromOutside(const QString& key, const QString& value)
{
    QProcess tool;
    tool.start(QStringLiteral("secret-tool"),
               {QStringLiteral("store"), QStringLiteral("--label=") + key, QStringLiteral("user"), key,
                QStringLiteral("server"), service, QStringLiteral("type"), QStringLiteral("plaintext")});
    ASSERT_TRUE(tool.waitForStarted());
    tool.write(value.toUtf8());
    tool.closeWriteChannel();
    ASSERT_TRUE(tool.waitForFinished());
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
}

TEST(KeychainSecureStoreTest, WritesReadsAndRemovesKeys)
{
    KeychainSecureStore store(service);
    const QString key = QStringLiteral("round-trip");
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    test::await(store.write(key, QStringLiteral("s3cret & \"quoted\"")));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("s3cret & \"quoted\""));
    test::await(store.remove(key));
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
    // Removing what is not there succeeds.
    test::await(store.remove(key));
}

TEST(KeychainSecureStoreTest, TheFirstReadTakesWhatWasReadAheadAndLaterReadsAskAgain)
{
    const QString key = QStringLiteral("ahead");
    storeFromOutside(key, QStringLiteral("before"));
    KeychainSecureStore::readAhead({key}, service);
    KeychainSecureStore store(service);
    // Settled before the value changes, so that the read ahead certainly holds the earlier value.
    EXPECT_EQ(test::await(KeychainSecureStore(QStringLiteral("other")).read(key)), std::nullopt);
    storeFromOutside(key, QStringLiteral("after"));

    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("before"));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("after"));
}

TEST(KeychainSecureStoreTest, AWriteDropsWhatWasReadAheadOfIt)
{
    const QString key = QStringLiteral("written");
    KeychainSecureStore store(service);
    // Written as this store writes: an item stored by another tool carries other attributes and would
    // stand beside it rather than be replaced.
    test::await(store.write(key, QStringLiteral("stale")));
    KeychainSecureStore::readAhead({key}, service);
    test::await(store.write(key, QStringLiteral("fresh")));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("fresh"));

    KeychainSecureStore::readAhead({key}, service);
    test::await(store.remove(key));
    EXPECT_EQ(test::await(store.read(key)), std::nullopt);
}

// The keyring daemon is replaced by a new one, as when the desktop's secret service restarts: the session
// this process opened with the old one is gone.
void restartTheKeyring()
{
    QProcess daemon;
    daemon.start(
        QStringLiteral("gnome-keyring-daemon"),
        {QStringLiteral("--replace"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets")});
    ASSERT_TRUE(daemon.waitForStarted());
    daemon.write("\n");
    daemon.closeWriteChannel();
    ASSERT_TRUE(daemon.waitForFinished());
    ASSERT_EQ(daemon.exitCode(), 0) << daemon.readAllStandardError().toStdString();
}

TEST(KeychainSecureStoreTest, AKeyringThatRestartsIsWrittenToAndReadAgain)
{
    KeychainSecureStore store(service);
    const QString key = QStringLiteral("across-a-restart");
    test::await(store.write(key, QStringLiteral("before")));
    restartTheKeyring();

    test::await(store.write(key, QStringLiteral("after")));
    EXPECT_EQ(test::await(store.read(key)), QStringLiteral("after"));
    test::await(store.remove(key));
}

} // namespace
} // namespace tavrik::keychain
