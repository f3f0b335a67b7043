#pragma once

#include "signed_in_overrides.h"
#include "async.h"
#include "fake_timers.h"
#include "memory_secure_store.h"
#include "providers.h"
#include "test_server/test_server.h"

#include <QDesktopServices>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tavrik::test {

// Stands in for the desktop's browser: records the addresses handed to it.
class RecordingBrowser final : public QObject {
    Q_OBJECT
public:
    RecordingBrowser()
    {
        // Handlers are process-wide and set per scheme, so an address of another scheme does not
        // reach opened, and the destructor has to take them off again.
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~RecordingBrowser() override
    {
        for (const char* scheme : {"http", "https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened << url; }
};

// A signed-in window's container over the local test server, with the temporary folder moved to a
// folder of the test's own and the browser replaced.
class AttachWindowTest : public testing::Test {
protected:
    AttachWindowTest()
    {
        m_previousTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toLocal8Bit());
        server.start();
        user = server.createSignedInUser("ana@example.org");
        ProviderOverrides overrides =
            test::signedInOverrides(server, user, secureStore, store.filePath(QStringLiteral("tavrik.db")));
        overrides.timers = &timers;
        overrides.mediaFolder = temp.filePath(QStringLiteral("media"));
        overrides.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
        appServices = std::make_unique<Providers>(overrides);
        await(appServices->apiClientProvider.read().loadTokens());
        new QVBoxLayout(&window);
        window.resize(700, 500);
    }
    ~AttachWindowTest() override
    {
        // Views go before the container they were given. Direct children are enough: each deletes
        // its own descendants, and listing those too would delete them twice.
        qDeleteAll(window.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
        appServices.reset();
        drainEvents();
        server.stop();
        qputenv("TMPDIR", m_previousTemp);
    }

    template <class View>
    View* add(View* view)
    {
        // The layout makes the window the view's parent, which is how the destructor finds it.
        window.layout()->addWidget(view);
        window.show();
        return view;
    }
    // A file of the test's own; sized files are sparse, so a large one costs nothing.
    QString file(const QString& name, const QByteArray& bytes, qint64 size = -1)
    {
        const QString path = store.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        // Resizing cuts or extends what was written; the default of -1 keeps the bytes as they
        // are.
        if (size >= 0)
            out.resize(size);
        return path;
    }
    repo::Repository& repository() { return appServices->repositoryProvider.read(); }
    api::ApiClient& api() { return appServices->apiClientProvider.read(); }

    QTemporaryDir temp;
    QTemporaryDir store;
    testserver::TestServer server;
    testserver::SignedInUser user;
    MemorySecureStore secureStore;
    FakeTimerFactory timers;
    std::unique_ptr<Providers> appServices;
    QWidget window;

private:
    QByteArray m_previousTemp;
};

} // namespace tavrik::test
