#pragma once

#include "data/update/app_version.h"
#include "platform/json.h"
#include "platform/sql/connection.h"

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tavrik::testserver {

// One e-mail sign-in request: what the server would have mailed.
struct EmailSignIn {
    std::string email;
    std::string code;
    std::string link;
};

struct Transcription {
    std::string status;
    std::string transcript;
};

// The account that the identity provider signs in, since there is no real one behind it.
struct GoogleAccount {
    std::string email = "google.user@example.com";
    std::string name = "Google User";
};

// A push's body as it arrived, and how many of its changes were taken in: keeping the text costs a
// push far less than a copy of every change.
struct PushedBody {
    std::string text;
    size_t handled = 0;
};

// A file offered for download, such as an update's archive.
struct Download {
    std::string bytes;
    // Sent without a length (chunked) when false, as a server that does not know the size would.
    bool sendsLength = true;
};

struct ServerSettings {
    std::string oauthClientId;
    std::string oauthClientSecret;
    GoogleAccount googleAccount;
    bool googleConsent = true;
    std::string whatsappNumber;
    // The application's own version, so that no update is offered until a test or a folder offers one.
    Json appVersion = {{"version", update::runningVersion().toStdString()},
                       {"build", update::runningBuild()},
                       {"notes", ""}};
    std::map<std::string, Download> downloads;
    std::chrono::seconds accessTokenLifetime{3600};
};

// What every route shares. Handlers and test helpers hold `mutex` for their whole run, so the
// fields need no locks of their own.
struct ServerContext {
    std::mutex mutex;
    std::unique_ptr<sql::Connection> db;
    ServerSettings settings;
    std::string origin;
    qint64 clockOffsetMs = 0;
    // The status with which token refreshes are refused; none while refreshes work.
    std::optional<int> refuseRefreshStatus;
    std::deque<Transcription> nextTranscriptions;
    std::function<void(const EmailSignIn&)> signInObserver;
    std::optional<EmailSignIn> lastSignIn;
    std::vector<PushedBody> pushedBodies;

    qint64 nowMs() const;
    sql::Connection& sql() { return *db; }
};

} // namespace tavrik::testserver
