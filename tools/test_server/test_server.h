#pragma once

#include "platform/json.h"
#include "test_server/faults.h"
#include "test_server/request_log.h"
#include "test_server/server_context.h"
#include "test_server/tokens.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace tavrik::testserver {

struct SignedInUser {
    qint64 id = 0;
    std::string email;
    TokenPair tokens;
};

// A real HTTP server on 127.0.0.1 that speaks the client's REST protocol under "/api/v1" and plays
// the identity provider for the browser sign-in. Its state lives in SQLite (a file, or ":memory:").
// Every member may be called from any thread while requests are being served.
class TestServer {
public:
    explicit TestServer(const std::string& databasePath = ":memory:");
    ~TestServer();
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    // Binds 127.0.0.1 only; port 0 lets the system choose. Returns the port; throws when it cannot bind.
    int start(int port = 0);
    void stop();
    int port() const;
    // "http://127.0.0.1:<port>" and the REST base under it.
    std::string origin() const;
    std::string apiBase() const;

    // Fault switches. A scope narrows a fault to a path prefix, a method and a number of requests.
    // Answers with the status and body instead of the endpoint; any status, 200 included.
    void respondWith(int status, const Json& body, FaultScope scope = {});
    // Answers with an HTML page and status 200, as a captive portal or a proxy would.
    void respondWithHtml(FaultScope scope = {});
    // Holds the answer back; delays of several matching faults add up.
    void delayResponses(std::chrono::milliseconds delay, FaultScope scope = {});
    // Closes the connection without answering.
    void dropConnections(FaultScope scope = {});
    // Carries the request out, then closes the connection without answering: the answer is lost.
    void dropAnswers(FaultScope scope = {});
    // Every access token issued so far answers 401; tokens from a later refresh work.
    void expireAccessTokens();
    // Refuses every token refresh with this status until the faults are cleared.
    void refuseRefresh(int status = 401);
    void clearFaults();

    // Counters. Paths may be given with or without the API base ("/sync/" or "/api/v1/sync/").
    int requestCount(const std::string& path) const;
    int totalRequestCount() const;
    int refreshCount() const;
    // The last request, or the last one to the path.
    std::optional<RecordedRequest> lastRequest(const std::string& path = {}) const;
    std::vector<RecordedRequest> requests() const;
    void resetCounters();

    // Accounts and sign-in.
    qint64 createUser(const std::string& email, const std::string& name = {});
    TokenPair issueTokens(qint64 userId);
    SignedInUser createSignedInUser(const std::string& email, const std::string& name = {});
    std::optional<EmailSignIn> lastEmailSignIn() const;
    std::string lastEmailCode() const;
    // Called for every e-mail sign-in request, with the server's lock held: it must not call back.
    void setEmailSignInObserver(std::function<void(const EmailSignIn&)> observer);
    // The OAuth client that the identity provider accepts.
    void setOAuthClient(const std::string& clientId, const std::string& clientSecret);
    void setGoogleAccount(const std::string& email, const std::string& name);
    // Whether the identity provider's user grants access; a refusal redirects with "access_denied".
    void setGoogleConsent(bool granted);
    // Moves the server's clock, for code and token expiry.
    void advanceClock(std::chrono::seconds by);

    // Synced data. Rows are given and returned in the form the pull sends them.
    // Stores the row as it is, unchecked, under the next sequence number.
    void seedRow(qint64 ownerId, const std::string& entity, const Json& row);
    // Marks a stored row deleted, so that the next pull lists it among the deletions.
    void seedDeletion(const std::string& entity, const std::string& id);
    std::optional<Json> row(const std::string& entity, const std::string& id) const;
    bool isDeleted(const std::string& entity, const std::string& id) const;
    // Every pushed change, as it arrived, oldest first.
    std::vector<Json> pushedMutations() const;
    qint64 currentSeq() const;

    // Media.
    void setTranscription(const std::string& mediaId, const std::string& status,
                          const std::string& transcript);
    // The transcription that the next audio upload or re-transcription gets; queued in order.
    void queueTranscription(const std::string& status, const std::string& transcript);

    // Organisations, shares and other server-only data.
    qint64 createOrganisation(const std::string& name);
    void addOrganisationMember(qint64 organisationId, qint64 userId, const std::string& role = "member");
    std::string createDepartment(qint64 organisationId, const std::string& name);
    void addDepartmentMember(const std::string& departmentId, qint64 userId, bool isManager = false);
    // Gives the user access to a list or project of its owner, as an accepted share would.
    void shareWith(const std::string& kind, const std::string& targetId, qint64 userId,
                   const std::string& role);
    void setAppVersion(const Json& version);
    // Serves the bytes at "/downloads/" followed by the name, to anyone; the URL is returned.
    std::string offerDownload(const std::string& name, const std::string& bytes, bool sendsLength = true);
    void setWhatsappNumber(const std::string& number);

private:
    template <class F>
    auto locked(F&& body) const
    {
        std::lock_guard lock(m_context->mutex);
        return body(*m_context);
    }

    std::unique_ptr<ServerContext> m_context;
    Faults m_faults;
    RequestLog m_log;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
};

} // namespace tavrik::testserver
