/*
 * Runs the HTTP server on a background thread and gives tests a direct way to its state. Requests
 * reach the handlers through the routes registered in start(), while the test's own calls go
 * through locked(), which holds the context's mutex for the length of one lambda. Faults and the
 * request log are separate objects handed to the router and are reached without that lock. The
 * context is created with the object and outlives each start() and stop(), so accounts and rows
 * can be prepared before the server listens and survive a restart.
 */
#include "test_server/test_server.h"

#include "test_server/http_call.h"
#include "test_server/organisations.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/server_schema.h"
#include "test_server/shares.h"
#include "test_server/time_format.h"
#include "test_server/users.h"
#include "platform/uuid.h"

#include <httplib.h>

#include <csignal>
#include <mutex>
#include <stdexcept>

namespace tavrik::testserver {

namespace {

constexpr const char* loopback = "127.0.0.1";
// 104,857,600 bytes; the library itself answers 413 to a larger body, and jsonError() then words
// it.
constexpr size_t uploadLimit = 100 * 1024 * 1024;

void addRoutes(Router& router)
{
    addSignInRoutes(router);
    addAccountRoutes(router);
    addIdentityProviderRoutes(router);
    addSyncRoutes(router);
    addMediaRoutes(router);
    addSharingRoutes(router);
    addPublicLinkRoutes(router);
    addOrganisationRoutes(router);
    addCalendarRoutes(router);
    addAssistantRoutes(router);
    addServiceRoutes(router);
    // The library tries handlers in the order they were registered, so a pattern that matches
    // everything has to come after the real routes.
    router.addFallback();
}

// Answers that the HTTP library makes by itself (a malformed request, an upload over the limit)
// get a JSON body like every other error.
httplib::Server::HandlerResponse jsonError(const httplib::Request&, httplib::Response& response)
{
    // The library calls this handler for every error status, including those an endpoint set on
    // purpose. A body that is already there is the endpoint's own answer and must stay.
    if (!response.body.empty())
        return httplib::Server::HandlerResponse::Unhandled;
    const Json body = {{"detail", response.status == 413 ? "Request entity too large." : "Bad request."}};
    response.set_content(body.dump(), "application/json");
    return httplib::Server::HandlerResponse::Handled;
}

} // namespace

TestServer::TestServer(const std::string& databasePath)
    : m_context(std::make_unique<ServerContext>())
{
    m_context->db = sql::Connection::open(QString::fromStdString(databasePath));
    createSchema(*m_context->db);
}

// The thread has to be joined before the members go: destroying a joinable std::thread ends the
// process, and requests in progress still use the context, the faults and the log.
TestServer::~TestServer()
{
    stop();
}

int TestServer::start(int port)
{
    // Makes start() usable as a restart. It also leaves the port at 0, which is what port()
    // reports if binding fails below.
    stop();
    // A dropped connection makes the library write to a closed socket.
    static std::once_flag ignorePipe;
    // The signal setting belongs to the whole process, not to one server, so once is enough for
    // all instances.
    std::call_once(ignorePipe, [] { std::signal(SIGPIPE, SIG_IGN); });

    m_server = std::make_unique<httplib::Server>();
    m_server->set_payload_max_length(uploadLimit);
    // Idle kept-alive connections would hold up stop() for the keep-alive timeout; every answer
    // closes its connection instead, which costs nothing on loopback.
    m_server->set_keep_alive_max_count(1);
    m_server->set_error_handler(httplib::Server::HandlerWithResponse(jsonError));
    Router router(*m_server, *m_context, m_faults, m_log);
    addRoutes(router);
    // The two calls report failure differently, one with a negative number and the other with
    // false, so both are brought to one form: the bound port, or -1. Asking for port 8080 gives
    // 8080 or -1; asking for 0 gives whichever port the system chose.
    const int bound = port == 0 ? m_server->bind_to_any_port(loopback)
                                : (m_server->bind_to_port(loopback, port) ? port : -1);
    if (bound <= 0) {
        // Without this, a later stop() would take the unbound server for a running one.
        m_server.reset();
        throw std::runtime_error("cannot listen on " + std::string(loopback) + ":" + std::to_string(port));
    }
    m_port = bound;
    // Set before the first request can be served, because the sign-in link in start() of the
    // routes is built from it. It takes the bound port, as the requested one may be 0.
    locked([&](ServerContext& context) {
        context.origin = "http://" + std::string(loopback) + ":" + std::to_string(bound);
    });
    m_faults.resume();
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // A stop() that comes before the accept loop runs is lost, and the join in stop() would then wait
    // forever; a server started and stopped without a single request hits exactly that.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    return bound;
}

// Does nothing when the server is not running. The stored data stays, and origin() keeps the last
// address although port() goes back to 0.
void TestServer::stop()
{
    if (!m_server)
        return;
    // Comes before the join, which waits for requests in progress: one still held back by a fault
    // would hold up the join as well.
    m_faults.interrupt();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    // Only after the join, since the thread works with a plain pointer to this server.
    m_server.reset();
    m_port = 0;
}

int TestServer::port() const
{
    return m_port;
}

std::string TestServer::origin() const
{
    return locked([](ServerContext& context) { return context.origin; });
}

std::string TestServer::apiBase() const
{
    return origin() + "/api/v1";
}

// The body is turned into text here, once, so later changes to the caller's JSON do not reach the
// fault.
void TestServer::respondWith(int status, const Json& body, FaultScope scope)
{
    m_faults.respond(status, body.dump(), "application/json", std::move(scope));
}

void TestServer::respondWithHtml(FaultScope scope)
{
    m_faults.respond(200, "<!DOCTYPE html><html><body><h1>Sign in to the network</h1></body></html>",
                     "text/html; charset=utf-8", std::move(scope));
}

void TestServer::delayResponses(std::chrono::milliseconds delay, FaultScope scope)
{
    m_faults.delay(delay, std::move(scope));
}

void TestServer::dropConnections(FaultScope scope)
{
    m_faults.drop(std::move(scope));
}

void TestServer::dropAnswers(FaultScope scope)
{
    m_faults.dropAnswer(std::move(scope));
}

void TestServer::expireAccessTokens()
{
    // The namespace is spelled out because the member of the same name hides the free function;
    // without it the call would resolve to the member. The other methods that share a name with a
    // free function do the same.
    locked([](ServerContext& context) { testserver::expireAccessTokens(context); });
}

void TestServer::refuseRefresh(int status)
{
    locked([&](ServerContext& context) { context.refuseRefreshStatus = status; });
}

void TestServer::clearFaults()
{
    // A refused refresh is kept in the context, where the refresh endpoint reads it, and not among
    // the faults, so both places need clearing. Expired access tokens and a shifted clock are not
    // undone.
    m_faults.clear();
    locked([](ServerContext& context) { context.refuseRefreshStatus.reset(); });
}

int TestServer::requestCount(const std::string& path) const
{
    return m_log.count(path);
}

int TestServer::totalRequestCount() const
{
    return m_log.total();
}

int TestServer::refreshCount() const
{
    return m_log.count("/auth/token/refresh/");
}

std::optional<RecordedRequest> TestServer::lastRequest(const std::string& path) const
{
    return m_log.last(path);
}

std::vector<RecordedRequest> TestServer::requests() const
{
    return m_log.all();
}

void TestServer::resetCounters()
{
    m_log.clear();
}

qint64 TestServer::createUser(const std::string& email, const std::string& name)
{
    return locked([&](ServerContext& context) { return testserver::createUser(context, email, name).id; });
}

TokenPair TestServer::issueTokens(qint64 userId)
{
    return locked([&](ServerContext& context) { return testserver::issueTokens(context, userId); });
}

// Takes the lock twice in a row, once per call, and never nested. The returned address is the
// normalised form, which may differ from the one passed in.
SignedInUser TestServer::createSignedInUser(const std::string& email, const std::string& name)
{
    const qint64 id = createUser(email, name);
    return {id, normaliseEmail(email), issueTokens(id)};
}

std::optional<EmailSignIn> TestServer::lastEmailSignIn() const
{
    return locked([](ServerContext& context) { return context.lastSignIn; });
}

// The code of the latest sign-in started for any address, or an empty string when there was none.
std::string TestServer::lastEmailCode() const
{
    const auto signIn = lastEmailSignIn();
    return signIn ? signIn->code : std::string();
}

// Replaces the previous observer; an empty function switches it off, because the caller tests it
// before calling.
void TestServer::setEmailSignInObserver(std::function<void(const EmailSignIn&)> observer)
{
    locked([&](ServerContext& context) { context.signInObserver = std::move(observer); });
}

void TestServer::setOAuthClient(const std::string& clientId, const std::string& clientSecret)
{
    locked([&](ServerContext& context) {
        context.settings.oauthClientId = clientId;
        context.settings.oauthClientSecret = clientSecret;
    });
}

void TestServer::setGoogleAccount(const std::string& email, const std::string& name)
{
    locked([&](ServerContext& context) { context.settings.googleAccount = {email, name}; });
}

void TestServer::setGoogleConsent(bool granted)
{
    locked([&](ServerContext& context) { context.settings.googleConsent = granted; });
}

// Shifts add up: two calls of 300 seconds make 600,000 ms, just enough to expire an e-mail sign-in
// started before them. A restart does not reset the shift.
void TestServer::advanceClock(std::chrono::seconds by)
{
    locked([&](ServerContext& context) {
        context.clockOffsetMs += std::chrono::duration_cast<std::chrono::milliseconds>(by).count();
    });
}

void TestServer::seedRow(qint64 ownerId, const std::string& entity, const Json& row)
{
    // Checked before the lock is taken and before anything is stored, because the id is the key
    // the row is saved and found under.
    if (!row.is_object() || !row.contains("id") || !row["id"].is_string())
        throw std::invalid_argument("a seeded row needs a text \"id\"");
    locked([&](ServerContext& context) {
        RowStore rows(context);
        const std::string id = row["id"].get<std::string>();
        StoredRow stored{entity, id, ownerId, rows.containerOf(entity, id, row), row};
        // A row without an update time, or with one that cannot be read as an instant, is stamped
        // with the server's clock instead.
        const auto given = row.contains("updated_at") && row["updated_at"].is_string()
                               ? parseInstant(row["updated_at"].get<std::string>())
                               : std::nullopt;
        rows.stamp(stored, given.value_or(context.nowMs()));
        // Put back after stamp(), so the row keeps the caller's exact value, even one that could
        // not be read as an instant.
        if (row.contains("updated_at"))
            stored.row["updated_at"] = row["updated_at"];
        rows.save(stored);
    });
}

void TestServer::seedDeletion(const std::string& entity, const std::string& id)
{
    locked([&](ServerContext& context) {
        RowStore rows(context);
        auto stored = rows.find(entity, id);
        if (!stored)
            throw std::invalid_argument("no " + entity + " with id " + id);
        // Only the flag changes. The row keeps its contents, so row() still returns it and
        // isDeleted() tells it apart.
        stored->deleted = true;
        rows.save(*stored);
    });
}

std::optional<Json> TestServer::row(const std::string& entity, const std::string& id) const
{
    return locked([&](ServerContext& context) -> std::optional<Json> {
        const auto stored = RowStore(context).find(entity, id);
        if (!stored)
            return std::nullopt;
        return stored->row;
    });
}

// False also means that no such row exists; use row() to distinguish the two.
bool TestServer::isDeleted(const std::string& entity, const std::string& id) const
{
    return locked([&](ServerContext& context) {
        const auto stored = RowStore(context).find(entity, id);
        return stored && stored->deleted;
    });
}

// Parses the stored text afresh on each call and moves the changes out of that temporary copy, so
// repeated calls give the same result.
std::vector<Json> TestServer::pushedMutations() const
{
    return locked([](ServerContext& context) {
        std::vector<Json> mutations;
        for (const PushedBody& body : context.pushedBodies) {
            Json parsed = Json::parse(body.text);
            Json& changes = parsed["mutations"];
            // The count goes up before a change is applied. If the third of five changes throws,
            // it stands at 3: the failed change is listed and the two never reached are not.
            for (size_t i = 0; i < body.handled; ++i)
                mutations.push_back(std::move(changes[i]));
        }
        return mutations;
    });
}

qint64 TestServer::currentSeq() const
{
    return locked([](ServerContext& context) { return testserver::currentSeq(context.sql()); });
}

// Edits an item that already exists, whereas queueTranscription() prepares the result for one
// still to come.
void TestServer::setTranscription(const std::string& mediaId, const std::string& status,
                                  const std::string& transcript)
{
    locked([&](ServerContext& context) {
        RowStore rows(context);
        auto media = rows.find("media", mediaId);
        if (!media)
            throw std::invalid_argument("no media item with id " + mediaId);
        media->row["transcription_status"] = status;
        media->row["transcript"] = transcript;
        // Uses the server's clock, so a shift by advanceClock() counts here too.
        rows.stamp(*media, context.nowMs());
        rows.save(*media);
    });
}

void TestServer::queueTranscription(const std::string& status, const std::string& transcript)
{
    locked([&](ServerContext& context) { context.nextTranscriptions.push_back({status, transcript}); });
}

qint64 TestServer::createOrganisation(const std::string& name)
{
    return locked([&](ServerContext& context) { return testserver::createOrganisation(context, name); });
}

void TestServer::addOrganisationMember(qint64 organisationId, qint64 userId, const std::string& role)
{
    locked([&](ServerContext& context) {
        testserver::addOrganisationMember(context, organisationId, userId, role);
    });
}

std::string TestServer::createDepartment(qint64 organisationId, const std::string& name)
{
    return locked(
        [&](ServerContext& context) { return testserver::createDepartment(context, organisationId, name); });
}

void TestServer::addDepartmentMember(const std::string& departmentId, qint64 userId, bool isManager)
{
    locked([&](ServerContext& context) {
        testserver::addDepartmentMember(context, departmentId, userId, isManager);
    });
}

void TestServer::shareWith(const std::string& kind, const std::string& targetId, qint64 userId,
                           const std::string& role)
{
    locked([&](ServerContext& context) {
        // Any kind other than "project" is looked up as a list.
        const std::string container = containerName(kind == "project" ? "project" : "list", targetId);
        // The owner comes from the stored container, so the list or project must exist before it
        // can be shared. Both lookups are tested before the share is built, and a failed call
        // changes nothing.
        const auto owner = RowStore(context).ownerOf(container);
        const auto user = findUser(context, userId);
        if (!owner || !user)
            throw std::invalid_argument("no such " + kind + " or user");
        // Built as a pending invitation to the user's own address and passed straight to
        // acceptShare(), so the access comes from the same function that accepts a share.
        Share share{newUuidV4().toStdString(),
                    *owner,
                    container,
                    user->email,
                    userId,
                    role,
                    "pending",
                    {},
                    context.nowMs()};
        acceptShare(context, share, userId);
    });
}

void TestServer::setAppVersion(const Json& version)
{
    locked([&](ServerContext& context) { context.settings.appVersion = version; });
}

// Offering a name again replaces its bytes. The URL is put together after the lock is released,
// since origin() takes it itself, and it carries the current port: call this after start(), and
// again after a restart on another port. The name goes into the URL unescaped.
std::string TestServer::offerDownload(const std::string& name, const std::string& bytes, bool sendsLength)
{
    locked([&](ServerContext& context) { context.settings.downloads[name] = {bytes, sendsLength}; });
    return origin() + "/downloads/" + name;
}

void TestServer::setWhatsappNumber(const std::string& number)
{
    locked([&](ServerContext& context) { context.settings.whatsappNumber = number; });
}

} // namespace tavrik::testserver
