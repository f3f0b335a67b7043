#pragma once

#include "data/api/api_errors.h"
#include "data/api/secure_token_store.h"
#include "platform/http/http_client.h"
#include "platform/http/kept_body.h"
#include "platform/json.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <vector>

class QNetworkAccessManager;

namespace tavrik::api {

// Filters of the activity feed; only the ids given are sent.
struct ActivityQuery {
    std::optional<QString> listId;
    std::optional<QString> projectId;
    std::optional<QString> taskId;
};

// A share of a list or a project with a person, by e-mail address or by user id.
struct NewShare {
    std::optional<QString> listId;
    std::optional<QString> projectId;
    QString role;
    std::optional<QString> email;
    std::optional<qint64> userId;
};

// The application's one client of the server's REST API. It holds the signed-in user's token pair (kept in
// secure storage), sends the bearer token to the API's own origin only, refreshes the access token once and
// repeats a request the server answered with 401, and offers one operation per endpoint.
//
// Every operation completes on the calling thread, or fails with http::HttpError (transport, time-out,
// status), ApiFormatError (an answer of another shape) or keychain::SecureStoreError.
class ApiClient final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* basePath = "/api/v1";
    // The most a sync answer may hold: the first pull of an account of 100,000 tasks takes about a
    // quarter of it, and a push's answer, parsed whole, takes several times its size in memory.
    static constexpr qint64 maxSyncAnswerBytes = qint64(256) * 1024 * 1024;
    // The most any other JSON answer may hold: the longest lists (the people of a large organisation)
    // take a small part of it, and it is parsed on the calling thread.
    static constexpr qint64 maxAnswerBytes = qint64(16) * 1024 * 1024;
    // The most a download or a recording of speech held in memory may be: far above any picture or
    // spoken text the screens ask for this way.
    static constexpr qint64 maxDownloadBytes = qint64(64) * 1024 * 1024;

    // The receive time-outs limit a stall between bytes; the totals limit a whole request, so that no
    // server can hold one open for ever by trickling its answer.
    struct Timeouts {
        http::Timeouts standard{.connect = http::HttpClient::defaultConnectTimeout,
                                .send = std::nullopt,
                                .receive = http::HttpClient::defaultReceiveTimeout,
                                .total = std::chrono::minutes(2)};
        // The sync's requests and answers can carry a whole account.
        http::Timeouts sync{.total = std::chrono::minutes(10)};
        http::Timeouts mediaUpload{.send = std::chrono::seconds(180),
                                   .receive = std::chrono::seconds(240),
                                   .total = std::chrono::minutes(30)};
        http::Timeouts speech{.receive = std::chrono::seconds(120), .total = std::chrono::minutes(5)};
        // Media files and pictures.
        http::Timeouts download{.total = std::chrono::minutes(10)};
    };

    struct Options {
        // The server's origin; "/api/v1" is appended. The build's setting when empty.
        QString serverUrl;
        // The desktop's secret service when not given.
        keychain::SecureStore* secureStore = nullptr;
        QNetworkAccessManager* network = nullptr;
        TimerFactory* timers = nullptr;
        Timeouts timeouts;
    };

    ApiClient();
    explicit ApiClient(Options options, QObject* parent = nullptr);
    ~ApiClient() override;

    // The server origin followed by "/api/v1".
    const QUrl& baseUrl() const { return m_http.baseUrl(); }
    // The user counts as signed in exactly while a refresh token is held.
    bool isSignedIn() const { return m_refresh.has_value(); }

    // Reads "access", then "refresh" from secure storage; an absent key leaves that token absent, and a
    // sign-out elsewhere (below) leaves both absent.
    QFuture<void> loadTokens();
    // False while the pair held could not be written to secure storage: the sign-in then lasts only as
    // long as this client, and the next start asks for it again. True while nothing is held.
    bool isSignInKept() const { return m_signInKept; }
    // Writes the pair held to secure storage again, when it could not be kept.
    QFuture<void> keepSignIn();
    // Tells whether another window of the profile has signed out, as the store the windows share
    // records it. Secure storage cannot tell: a secret service that restarted without its entries has
    // signed no one out, and one that could not delete them has not kept anyone signed in. Asked when the
    // tokens are loaded, before a refresh and before its new pair is written, which would otherwise bring
    // the ended sign-in back; a failure counts as no.
    void setSignedOutElsewhere(std::function<QFuture<bool>()> check);
    // Starts reading the stored pair from the keyring before any client exists: the first loadTokens of
    // a client over the keyring takes it.
    static void readKeyringTokensAhead();
    // Forgets both tokens at once, then deletes them from secure storage. The server is not called.
    QFuture<void> logout();
    // One line for the user: the first value of a JSON error body, else the error's message.
    static QString describe(const std::exception& error);
    static QString describe(std::exception_ptr error);
    // The first value of an error answer's JSON object body, as text; empty when it has none.
    static QString serverExplanation(const http::HttpError& error);
    // The bytes of a GET of an absolute http(s) URL or of a path under the base URL. Other origins get no
    // credentials. Past maxDownloadBytes it fails with HttpError of kind TooLarge.
    QFuture<QByteArray> download(const QString& url, std::function<void(qint64, qint64)> onProgress = {});
    // The same GET with its body written to the file as it arrives instead of held in memory (see
    // http::SaveTo): fails with HttpError of kind TooLarge once it passes the limit.
    QFuture<void> downloadTo(const QString& url, const QString& path, qint64 maxBytes);

    // Answers past their limit fail with HttpError of kind TooLarge: maxSyncAnswerBytes for the sync,
    // maxDownloadBytes for speech, maxAnswerBytes for all others.

    // Sync. The push's body {"mutations": [...]} comes written out: it can hold thousands of changes.
    // Its answer is read on a worker thread, and freed on one wherever its last holder lets it go: it
    // answers thousands of changes, which would not leave the calling thread free to answer the user.
    QFuture<std::shared_ptr<const Json>> push(const QByteArray& body);
    // A pull's answer can hold a whole account: it is written to a file of its own as it arrives, off the
    // calling thread, and left unread, for its reader to take as a stream.
    QFuture<std::shared_ptr<const http::KeptBody>> pull(qint64 since);

    // Sign-in and account
    QFuture<bool> loginWithGoogle(const QString& idToken, const QString& timezone, int tzOffset);
    QFuture<Json> startEmailLogin(const QString& email, const QString& timezone, int tzOffset);
    QFuture<QString> emailLoginStatus(const QString& session);
    QFuture<bool> verifyEmailCode(const QString& email, const QString& code);
    QFuture<Json> me();
    QFuture<void> updateMe(const Json& partial);
    QFuture<Json> uploadAvatar(const QString& filePath);
    QFuture<void> deleteAvatar();
    QFuture<std::vector<Json>> listApiKeys();
    QFuture<Json> createApiKey(const QString& name);
    QFuture<void> deleteApiKey(const QString& keyId);

    // Media, text extraction and speech
    QFuture<Json> uploadMedia(const QString& filePath, const QString& kind, std::optional<QString> id = {},
                              std::optional<qint64> durationMs = {});
    QFuture<Json> retranscribe(const QString& mediaId);
    QFuture<std::vector<Json>> extractTasks(const QString& text);
    QFuture<QByteArray> tts(const QString& text, std::optional<QString> voice = {});
    QFuture<Json> ttsVoices();

    // Organisation and people
    QFuture<std::vector<Json>> people();
    QFuture<Json> org();
    QFuture<std::vector<Json>> orgMembers();
    QFuture<std::vector<Json>> orgDepartments();
    QFuture<Json> departmentOverview(const QString& departmentId);

    // Projects
    QFuture<Json> projectMembers(const QString& projectId);
    QFuture<Json> addProjectMember(const QString& projectId, qint64 userId,
                                   std::optional<QString> department = {});
    QFuture<Json> removeProjectMember(const QString& projectId, qint64 memberId);

    // Sharing and public links
    QFuture<std::vector<Json>> listShares(std::optional<QString> listId, std::optional<QString> projectId);
    QFuture<Json> createShare(const NewShare& share);
    QFuture<void> updateShare(const QString& shareId, const QString& role);
    QFuture<void> deleteShare(const QString& shareId);
    QFuture<std::vector<Json>> invitations();
    QFuture<void> respondInvitation(const QString& shareId, bool accept);
    QFuture<std::vector<Json>> listPublicLinks(const QString& kind, const QString& targetId);
    // The link's id is made by the caller, so that the same request sent again finds the link it made.
    QFuture<Json> createPublicLink(const QString& kind, const QString& targetId, const QString& linkId);
    QFuture<void> deletePublicLink(const QString& linkId);

    // Activity
    QFuture<std::vector<Json>> activity(const ActivityQuery& query);

    // Google Calendar
    QFuture<Json> gcalStatus();
    QFuture<Json> gcalConnect(const Json& authorization);
    QFuture<void> gcalSetEnabled(bool enabled);
    QFuture<Json> gcalSyncNow();
    QFuture<void> gcalDisconnect();

signals:
    void signInKeptChanged();

private:
    // A GET of an absolute http(s) URL or of a path under the base URL; none for any other address.
    static std::optional<http::HttpRequest> downloadRequest(const QString& url);
    QFuture<http::HttpResponse> send(http::HttpRequest request);
    QFuture<Json> sendForObject(http::HttpRequest request);
    QFuture<std::vector<Json>> sendForList(http::HttpRequest request);
    QFuture<void> sendForNothing(http::HttpRequest request);
    // Saves the pair of a sign-in answer; the answer's "created" flag is the result.
    QFuture<bool> finishSignIn(http::HttpRequest request);

    QFuture<void> saveTokens(const QString& access, const QString& refresh);
    // Saves the pair of a new sign-in; requests sent before it belong to a session that is over.
    QFuture<void> startSession(const QString& access, const QString& refresh);
    QFuture<bool> refreshTokens();
    QFuture<bool> ensureFreshToken(const QString& failedToken);
    // Given the stored pair (none when it cannot be read) and whether another window signed out.
    QFuture<bool> refreshHeld(const std::optional<TokenPair>& stored, bool signedOut, quint64 generation);
    QFuture<bool> refreshWith(const QString& refreshToken, quint64 generation);
    // Holds and writes the pair a refresh gave, unless the sign-in ended meanwhile.
    QFuture<bool> keepRefreshed(const QString& access, const QString& refresh, quint64 generation);
    QFuture<bool> afterRefusal(const QString& refusedToken, quint64 generation);
    QFuture<bool> forgetSignedOutElsewhere();
    // Never fails.
    QFuture<bool> signedOutElsewhere();
    // Writes the pair held; a store that cannot take it does not fail the sign-in or refresh that made the
    // pair, and is told by isSignInKept instead.
    QFuture<void> writeHeldPair();
    void setSignInKept(bool kept);
    void adopt(const TokenPair& stored);
    void forgetInMemory();

    void authorize(http::HttpRequest& request) const;
    QFuture<http::HttpResponse> recover(const http::HttpError& error, const http::HttpRequest& request);
    bool isOwnOrigin(const http::HttpRequest& request) const;

    std::unique_ptr<keychain::SecureStore> m_ownStore;
    SecureTokenStore m_tokenStore;
    http::HttpClient m_http;
    Timeouts m_timeouts;
    // Why requests are refused when the configured server address is unsafe; empty when it is fine.
    QString m_addressProblem;
    std::optional<QString> m_access;
    std::optional<QString> m_refresh;
    // Counts replacements of the pair, so a refresh that finishes after a sign-out or a new sign-in
    // does not bring back the pair it started with.
    quint64 m_generation = 0;
    // Counts sessions (tokens loaded, a sign-in, a sign-out; not a refresh), so a 401 that arrives after
    // its request's session ended is never repeated with another session's token.
    quint64 m_session = 0;
    // Requests waiting for the one refresh in flight.
    std::vector<std::shared_ptr<QPromise<bool>>> m_refreshWaiters;
    std::function<QFuture<bool>()> m_signedOutElsewhere;
    bool m_signInKept = true;
};

} // namespace tavrik::api
