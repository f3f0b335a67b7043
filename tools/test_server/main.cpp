// Runs the test server beside the application, so that a person can sign in: the e-mail sign-in
// code and link appear here instead of in a mailbox.
#include "test_server/data_location.h"
#include "test_server/test_server.h"
#include "test_server/update_offer.h"

#include <QCoreApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <cstdlib>
#include <iostream>

namespace {

// Builds the set for both of its uses in main. The mask that blocks the signals and the wait that
// receives them have to name the same ones.
sigset_t terminationSignals()
{
    sigset_t set;
    // A local sigset_t starts with indeterminate contents, so it must be emptied before signals
    // are added.
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

} // namespace

// Works in a fixed order: options are checked first, then the data file is deleted or its folder
// made, then the server is configured, started and stopped. A failure on the way prints one line
// to stderr and returns EXIT_FAILURE.
int main(int argc, char** argv)
{
    // Blocked before any thread starts, so only the wait below receives them.
    const sigset_t stopSignals = terminationSignals();
    // A new thread inherits the mask of the thread that creates it. Without this, SIGINT or
    // SIGTERM would take its default action and end the process before server.stop() runs.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tavrik-test-server"));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Local server for Tavrik: REST API and sign-in on 127.0.0.1."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (default 8765)."),
                                        QStringLiteral("port"), QStringLiteral("8765"));
    // Worked out before the option is built, because it serves both as the default value and as
    // text in the help. It may be empty, which is caught after parsing.
    const QString defaultDatabase = tavrik::testserver::defaultDatabasePath();
    const QCommandLineOption dbOption(
        QStringLiteral("db"),
        QStringLiteral("SQLite file for the server's data, kept between runs (default: %1); "
                       "\":memory:\" keeps nothing.")
            .arg(defaultDatabase),
        QStringLiteral("file"), defaultDatabase);
    const QCommandLineOption freshOption(QStringLiteral("fresh"),
                                         QStringLiteral("Delete the data file first: no accounts, no data."));
    const QCommandLineOption clientIdOption(
        QStringLiteral("oauth-client-id"),
        QStringLiteral("OAuth client id that the sign-in with Google accepts. "
                       "The client secret is read from "
                       "TAVRIK_OAUTH_CLIENT_SECRET."),
        QStringLiteral("id"));
    const QCommandLineOption updatesOption(
        QStringLiteral("updates"),
        QStringLiteral("Folder with \"version.json\", served as the version record, and the archives it "
                       "names, served at /downloads/NAME (default: \"updates\" beside the data file)."),
        QStringLiteral("folder"));
    parser.addOptions({portOption, dbOption, freshOption, clientIdOption, updatesOption});
    // Ends the process by itself for --help and for unknown options, so the code below sees a
    // well-formed command line.
    parser.process(app);

    // toInt returns 0 for text that is not a number, and the flag tells the two apart. Port 0 is
    // refused too, since binding to it would let the system pick a port; 65535 passes and 65536
    // does not.
    bool portValid = false;
    const int port = parser.value(portOption).toInt(&portValid);
    if (!portValid || port <= 0 || port > 65535) {
        std::cerr << "tavrik-test-server: invalid port " << parser.value(portOption).toStdString()
                  << std::endl;
        return EXIT_FAILURE;
    }
    const QString database = parser.value(dbOption);
    if (database.isEmpty()) {
        std::cerr << "tavrik-test-server: no data folder is known (HOME is not set); give --db" << std::endl;
        return EXIT_FAILURE;
    }
    // An in-memory database has no file and no folder, so both steps below are skipped for it and
    // --fresh has no effect.
    const bool inMemory = database == QLatin1String(":memory:");
    // Deletion has to come before the server is constructed with this path, or the server would
    // already be using the file.
    if (!inMemory && parser.isSet(freshOption) && !tavrik::testserver::removeDatabase(database)) {
        std::cerr << "tavrik-test-server: cannot delete " << database.toStdString() << std::endl;
        return EXIT_FAILURE;
    }
    if (!inMemory && !tavrik::testserver::prepareDatabaseFolder(database)) {
        std::cerr << "tavrik-test-server: cannot create the folder of " << database.toStdString()
                  << std::endl;
        return EXIT_FAILURE;
    }
    try {
        tavrik::testserver::TestServer server(database.toStdString());
        // getenv returns null for an unset variable, and a std::string must not be built from
        // null, so that case becomes empty text.
        const char* secret = std::getenv("TAVRIK_OAUTH_CLIENT_SECRET");
        server.setOAuthClient(parser.value(clientIdOption).toStdString(), secret ? secret : "");
        // Set before start(), so the first sign-in is already printed. std::endl flushes, which
        // makes the code appear at once even when the output is piped.
        server.setEmailSignInObserver([](const tavrik::testserver::EmailSignIn& mail) {
            std::cout << "Sign-in code for " << mail.email << ": " << mail.code << "\n"
                      << "  or open: " << mail.link << std::endl;
        });
        // An explicit --updates wins. Otherwise the folder sits beside the data file:
        // /srv/t/data.sqlite gives /srv/t/updates. In memory there is no such place, so the path
        // stays empty and no updates are offered.
        const QString updates = parser.isSet(updatesOption) ? parser.value(updatesOption)
                                : inMemory
                                    ? QString()
                                    : QFileInfo(database).absoluteDir().filePath(QStringLiteral("updates"));
        if (!updates.isEmpty()) {
            if (const QString error = tavrik::testserver::offerUpdatesFrom(server, updates);
                !error.isEmpty()) {
                std::cerr << "tavrik-test-server: " << error.toStdString() << std::endl;
                return EXIT_FAILURE;
            }
        }
        server.start(port);
        std::cout << "Tavrik test server on " << server.apiBase() << " (Ctrl+C stops it)\n"
                  << "  data: "
                  << (inMemory ? std::string("in memory, gone when it stops") : database.toStdString())
                  << std::endl;
        int received = 0;
        // The main thread rests here, without a Qt event loop, until one of the signals arrives. A
        // blocked signal stays pending, so Ctrl+C pressed before this call still ends the wait.
        sigwait(&stopSignals, &received);
        server.stop();
    } catch (const std::exception& error) {
        std::cerr << "tavrik-test-server: " << error.what() << std::endl;
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
