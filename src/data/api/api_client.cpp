/*
 * Sends the API's requests with the held bearer token and renews that token when the server
 * refuses it. Requests go through send() to the HTTP client, whose request hook authorize() stamps
 * the session and adds the token, and whose error hook recover() handles a 401. Recovery runs
 * through ensureFreshToken(), refreshTokens(), refreshHeld() and refreshWith(), and ends in
 * keepRefreshed() or afterRefusal(). The refresh steps carry the m_generation they began with and
 * drop their result once it has moved on, while m_session decides whether a failed request may be
 * repeated.
 */
#include "data/api/api_client.h"

#include "build_settings.h"
#include "data/api/api_decode.h"
#include "platform/http/future_support.h"
#include "platform/http/url_rules.h"
#include "platform/keychain/keychain_secure_store.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPromise>

namespace tavrik::api {
namespace {

using http::HttpError;
using http::HttpRequest;
using http::HttpResponse;

const QByteArray authorizationHeader = QByteArrayLiteral("Authorization");
const QString tokenPathMark = QStringLiteral("auth/token");
const QString retriedFlag = QStringLiteral("retried");
const QString sessionKey = QStringLiteral("session");

QUrl baseUrlOf(const QString& serverUrl)
{
    QString origin = serverUrl.trimmed();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return QUrl(origin + QLatin1String(ApiClient::basePath));
}

QString configuredServer(const QString& given)
{
    return given.isEmpty() ? QString::fromUtf8(build::serverUrl) : given;
}

QString problemWithServer(const QString& serverUrl)
{
    const QUrl url(serverUrl.trimmed());
    if (!http::isAllowedServerUrl(url) || url.hasQuery() || url.hasFragment())
        return QStringLiteral("The server address is not allowed: it must use https.");
    return {};
}

QByteArray bearer(const QString& token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// The token a request was really sent with, which may differ from m_access by now. The 7 bytes
// skipped are "Bearer " with its space; a request without that prefix gives an empty string.
QString bearerTokenOf(const HttpRequest& request)
{
    const QByteArray value = request.header(authorizationHeader);
    return value.startsWith("Bearer ") ? QString::fromUtf8(value.mid(7)) : QString();
}

// An empty stored token counts as absent; otherwise isSignedIn(), which only tests for a value,
// would take it for a sign-in.
std::optional<QString> nonEmpty(const std::optional<QString>& value)
{
    return value && !value->isEmpty() ? value : std::nullopt;
}

bool isRefusal(const HttpError& error)
{
    return error.kind() == HttpError::Kind::Status && (error.status() == 400 || error.status() == 401);
}

template <class T>
QFuture<T> ready(T value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// Failures of the token store inside a refresh must not hide the refresh's own outcome.
QFuture<bool> resultAfter(QFuture<void> storeWork, bool result)
{
    return storeWork.then([result](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            qDebug().noquote() << "token store:" << error.what();
        }
        return result;
    });
}

} // namespace

ApiClient::ApiClient()
    : ApiClient(Options{})
{
}

// Members are initialised in the header's order, so m_ownStore exists before m_tokenStore is given
// it. It stays null when the caller supplies a store, which the client then does not own. A
// refused server address does not fail construction: send() reports it for each request.
ApiClient::ApiClient(Options options, QObject* parent)
    : QObject(parent)
    , m_ownStore(options.secureStore ? nullptr : std::make_unique<keychain::KeychainSecureStore>())
    , m_tokenStore(options.secureStore ? *options.secureStore : *m_ownStore)
    , m_http(http::HttpClient::Options{.baseUrl = baseUrlOf(configuredServer(options.serverUrl)),
                                       .timeouts = options.timeouts.standard,
                                       .network = options.network,
                                       .timers = options.timers})
    , m_timeouts(options.timeouts)
    , m_addressProblem(problemWithServer(configuredServer(options.serverUrl)))
{
    m_http.setRequestHook([this](HttpRequest& request) { authorize(request); });
    m_http.setErrorHook(
        [this](const HttpError& error, const HttpRequest& request) { return recover(error, request); });
}

ApiClient::~ApiClient() = default;

QFuture<void> ApiClient::loadTokens()
{
    // Both asked at once: the keyring answers slowly.
    QFuture<bool> signedOut = signedOutElsewhere();
    // The context object makes the continuations run on the client's thread, where the members are
    // used without a lock. If the client is destroyed first, they do not run.
    return m_tokenStore.read()
        .then(this,
              [this, signedOut](TokenPair pair) mutable {
                  return signedOut.then(this, [this, pair](bool over) {
                      // A pair that a sign-out could not delete from secure storage belongs to no one.
                      m_access = over ? std::nullopt : nonEmpty(pair.access);
                      m_refresh = over ? std::nullopt : nonEmpty(pair.refresh);
                      // Both counters move: a refresh begun earlier must not put its pair over
                      // this one, and a 401 to an earlier request must not be repeated with the
                      // loaded token.
                      ++m_generation;
                      ++m_session;
                      setSignInKept(true);
                  });
              })
        .unwrap();
}

void ApiClient::setSignedOutElsewhere(std::function<QFuture<bool>()> check)
{
    m_signedOutElsewhere = std::move(check);
}

QFuture<void> ApiClient::keepSignIn()
{
    if (m_signInKept || !m_access || !m_refresh)
        return QtFuture::makeReadyFuture();
    return writeHeldPair();
}

void ApiClient::readKeyringTokensAhead()
{
    keychain::KeychainSecureStore::readAhead({QString::fromLatin1(SecureTokenStore::accessKey),
                                              QString::fromLatin1(SecureTokenStore::refreshKey)});
}

QFuture<void> ApiClient::logout()
{
    // Memory is cleared before the store is asked, so requests sent meanwhile carry no token and a
    // running refresh finds a newer generation, even if the deletion fails.
    forgetInMemory();
    return m_tokenStore.remove();
}

QFuture<void> ApiClient::saveTokens(const QString& access, const QString& refresh)
{
    m_access = access;
    m_refresh = refresh;
    ++m_generation;
    return writeHeldPair();
}

QFuture<void> ApiClient::writeHeldPair()
{
    const quint64 generation = m_generation;
    return m_tokenStore.write(*m_access, *m_refresh).then(this, [this, generation](QFuture<void> done) {
        bool kept = true;
        try {
            done.waitForFinished();
        } catch (const std::exception& error) {
            qDebug().noquote() << "token store:" << error.what();
            kept = false;
        }
        // A slow write of an older pair must not report on the newer one: a write begun at
        // generation 4 that ends at generation 5 is ignored.
        if (generation == m_generation)
            setSignInKept(kept);
    });
}

void ApiClient::setSignInKept(bool kept)
{
    // The new value is stored before the signal, so a slot that reads isSignInKept() sees it. An
    // unchanged value emits nothing.
    if (std::exchange(m_signInKept, kept) != kept)
        emit signInKeptChanged();
}

QFuture<bool> ApiClient::signedOutElsewhere()
{
    if (!m_signedOutElsewhere)
        return ready(false);
    return m_signedOutElsewhere().then([](QFuture<bool> asked) {
        try {
            return asked.result();
        } catch (const std::exception& error) {
            // Unknown: the sign-in goes on, as it would without another window.
            qDebug().noquote() << "token refresh: cannot tell a sign-out elsewhere:" << error.what();
            return false;
        }
    });
}

QFuture<void> ApiClient::startSession(const QString& access, const QString& refresh)
{
    // Only a new sign-in raises the session here. A refresh calls saveTokens() alone, so the
    // requests waiting for it still match their session and can be repeated.
    ++m_session;
    return saveTokens(access, refresh);
}

// The session number stays, because the pair is taken as the same sign-in renewed by another
// window, and the request being recovered may be repeated with it. Nothing is written: the pair
// was just read from storage.
void ApiClient::adopt(const TokenPair& stored)
{
    m_access = nonEmpty(stored.access);
    m_refresh = nonEmpty(stored.refresh);
    ++m_generation;
    setSignInKept(true);
}

void ApiClient::forgetInMemory()
{
    m_access.reset();
    m_refresh.reset();
    ++m_generation;
    ++m_session;
    setSignInKept(true);
}

QFuture<QByteArray> ApiClient::download(const QString& url, std::function<void(qint64, qint64)> onProgress)
{
    std::optional<HttpRequest> request = downloadRequest(url);
    if (!request) {
        return http::failedFuture<QByteArray>(
            HttpError(HttpError::Kind::Refused, QStringLiteral("Unsupported address.")));
    }
    request->onProgress = std::move(onProgress);
    request->timeouts = m_timeouts.download;
    // Set here so that send() does not put the smaller maxAnswerBytes in its place: 64 MiB instead
    // of 16.
    request->maxBodyBytes = maxDownloadBytes;
    return send(std::move(*request)).then([](HttpResponse response) { return decodeBytes(response); });
}

QFuture<void> ApiClient::downloadTo(const QString& url, const QString& path, qint64 maxBytes)
{
    std::optional<HttpRequest> request = downloadRequest(url);
    if (!request) {
        return http::failedFuture<void>(
            HttpError(HttpError::Kind::Refused, QStringLiteral("Unsupported address.")));
    }
    request->saveTo = http::SaveTo{.path = path, .maxBytes = maxBytes};
    request->timeouts = m_timeouts.download;
    return send(std::move(*request)).then([path](HttpResponse) {
        // The body went to the file, so an empty answer shows only as a size of 0. The file is
        // removed before failing, so that it is not taken for a finished download.
        if (QFileInfo(path).size() == 0) {
            QFile::remove(path);
            throw ApiFormatError("The server sent an empty answer.");
        }
    });
}

std::optional<HttpRequest> ApiClient::downloadRequest(const QString& url)
{
    QString target = url.trimmed();
    const bool absolute = http::HttpClient::isAbsolute(target);
    // An address such as "//host/x" is refused: it looks like a path but names another host.
    if ((absolute && !http::isHttpUrl(QUrl(target))) || (!absolute && target.startsWith(QLatin1String("//"))))
        return std::nullopt;
    // "media/a.png" becomes "/media/a.png", so both spellings give the same request.
    if (!absolute && !target.startsWith(QLatin1Char('/')))
        target.prepend(QLatin1Char('/'));
    HttpRequest request;
    request.path = target;
    return request;
}

QFuture<HttpResponse> ApiClient::send(HttpRequest request)
{
    if (!m_addressProblem.isEmpty())
        return http::failedFuture<HttpResponse>(HttpError(HttpError::Kind::Refused, m_addressProblem));
    // No answer is held whole without a bound: a malformed or hostile one could take all memory.
    if (!request.saveTo && !request.maxBodyBytes)
        request.maxBodyBytes = maxAnswerBytes;
    return m_http.send(std::move(request));
}

QFuture<Json> ApiClient::sendForObject(HttpRequest request)
{
    return send(std::move(request)).then([](HttpResponse response) { return decodeObject(response); });
}

QFuture<std::vector<Json>> ApiClient::sendForList(HttpRequest request)
{
    return send(std::move(request)).then([](HttpResponse response) { return decodeObjectList(response); });
}

QFuture<void> ApiClient::sendForNothing(HttpRequest request)
{
    return send(std::move(request)).then([](HttpResponse) {});
}

bool ApiClient::isOwnOrigin(const HttpRequest& request) const
{
    return http::sameOrigin(m_http.urlOf(request), m_http.baseUrl());
}

void ApiClient::authorize(HttpRequest& request) const
{
    request.extra.insert(sessionKey, m_session);
    // The bearer token never leaves the API's own origin, whoever built the request.
    if (!isOwnOrigin(request)) {
        request.removeHeader(authorizationHeader);
        return;
    }
    if (m_access && !request.path.contains(tokenPathMark))
        request.setHeader(authorizationHeader, bearer(*m_access));
}

QFuture<HttpResponse> ApiClient::recover(const HttpError& error, const HttpRequest& request)
{
    const quint64 session = request.extra.value(sessionKey).toULongLong();
    // Without a refresh token nothing can be renewed, and the retried flag limits the repeat to
    // one. A refused refresh is let through by its path, so that it reaches afterRefusal() instead
    // of being repeated like an ordinary request.
    const bool eligible = error.kind() == HttpError::Kind::Status && error.status() == 401 && m_refresh &&
                          session == m_session && !request.path.contains(tokenPathMark) &&
                          !request.extra.value(retriedFlag).toBool() && isOwnOrigin(request);
    if (!eligible)
        return http::failedFuture<HttpResponse>(error);
    return ensureFreshToken(bearerTokenOf(request))
        .then(this,
              [this, error, request, session](bool refreshed) -> QFuture<HttpResponse> {
                  // Checked again, as a sign-out or a new sign-in may have come while the refresh
                  // ran. The caller then gets the first 401.
                  if (!refreshed || !m_access || session != m_session)
                      return http::failedFuture<HttpResponse>(error);
                  HttpRequest again = request;
                  again.extra.insert(retriedFlag, true);
                  again.setHeader(authorizationHeader, bearer(*m_access));
                  return m_http.send(again);
              })
        .unwrap();
}

// Gives true once a newer access token is held. Say two requests went out with token t1: the first
// 401 starts the refresh, and the second joins it as a waiter or, if t2 is already held when it
// arrives, gets true at once.
QFuture<bool> ApiClient::ensureFreshToken(const QString& failedToken)
{
    // Another request's refresh already replaced the token this one was refused with.
    if (m_access && *m_access != failedToken)
        return ready(true);
    // Requests refused while a refresh runs wait for it: two refreshes with one refresh token could make
    // the server reject the second and sign the user out.
    auto waiter = std::make_shared<QPromise<bool>>();
    waiter->start();
    m_refreshWaiters.push_back(waiter);
    // Only the first waiter starts a refresh. A list that is not empty therefore means one is
    // running, and it has to be emptied when that one ends.
    if (m_refreshWaiters.size() == 1) {
        refreshTokens().then(this, [this](QFuture<bool> done) {
            // Stays false on an exception, so the waiters are still told and their requests fail
            // with their own 401.
            bool refreshed = false;
            try {
                refreshed = http::resultOf(done);
            } catch (const std::exception& error) {
                qDebug().noquote() << "token refresh:" << error.what();
            }
            // The list is emptied before the waiters are told: a continuation run from finish()
            // may ask for a refresh again, which must start a new one and not change the list
            // being walked.
            for (const auto& waiting : std::exchange(m_refreshWaiters, {})) {
                waiting->addResult(refreshed);
                waiting->finish();
            }
        });
    }
    return waiter->future();
}

QFuture<bool> ApiClient::refreshTokens()
{
    // Taken before the first wait, so that any replacement of the pair from here on is noticed.
    const quint64 generation = m_generation;
    // Both asked at once: the keyring answers slowly.
    QFuture<bool> signedOut = signedOutElsewhere();
    return m_tokenStore.read()
        .then(this,
              [this, generation, signedOut](QFuture<TokenPair> done) mutable {
                  std::optional<TokenPair> stored;
                  try {
                      stored = http::resultOf(done);
                  } catch (const std::exception& error) {
                      qDebug().noquote() << "token store:" << error.what();
                  }
                  return signedOut
                      .then(this, [this, generation,
                                   stored](bool over) { return refreshHeld(stored, over, generation); })
                      .unwrap();
              })
        .unwrap();
}

QFuture<bool> ApiClient::refreshHeld(const std::optional<TokenPair>& stored, bool signedOut,
                                     quint64 generation)
{
    // The pair was replaced while storage was read, so this refresh is not needed. The answer is
    // whether a full pair is held now: true after a new sign-in, false after a sign-out.
    if (generation != m_generation)
        return ready(m_access.has_value() && isSignedIn());
    // Tested before the stored pair is looked at, since storage may still hold the pair of the
    // ended sign-in.
    if (signedOut)
        return forgetSignedOutElsewhere();
    // Another window refreshed first; its pair is the current one. While the pair held here could not be
    // written, the stored one may be the older: the held one is tried.
    const TokenPair pair{stored ? nonEmpty(stored->access) : std::nullopt,
                         stored ? nonEmpty(stored->refresh) : std::nullopt};
    // With a1/r1 held and a2/r2 stored, the stored pair is adopted without a request. If a1/r1 is
    // stored, or only half a pair, r1 goes to the server.
    if (m_signInKept && pair.refresh && pair.access && pair.access != m_access) {
        adopt(pair);
        return ready(true);
    }
    // Secure storage that lost the pair, or cannot be read, has signed no one out: the pair held here
    // refreshes, and the new one is written back.
    if (!m_refresh)
        return ready(false);
    return refreshWith(*m_refresh, generation);
}

QFuture<bool> ApiClient::forgetSignedOutElsewhere()
{
    // Only this window's memory: secure storage is the signing-out window's to empty, and may already
    // hold a new sign-in.
    forgetInMemory();
    return ready(false);
}

QFuture<bool> ApiClient::refreshWith(const QString& refreshToken, quint64 generation)
{
    HttpRequest request;
    request.method = http::Method::Post;
    // This path contains the "auth/token" mark: authorize() adds no access token, and recover()
    // passes a 401 on, so it arrives below as a refusal.
    request.path = QStringLiteral("/auth/token/refresh/");
    request.body = Json{{"refresh", toStd(refreshToken)}};
    return send(std::move(request))
        .then(this,
              [this, refreshToken, generation](QFuture<HttpResponse> done) -> QFuture<bool> {
                  try {
                      const Json answer = decodeObject(http::resultOf(done));
                      const QString access = requireText(answer, "access");
                      if (access.isEmpty())
                          throw ApiFormatError();
                      // A new refresh token is optional. After r1 was sent, an answer with a2 and
                      // r2 keeps a2/r2; one with a2 alone, or with an empty or non-text "refresh",
                      // keeps a2/r1.
                      const auto rotated = answer.find("refresh");
                      const QString refresh = rotated != answer.end() && rotated->is_string() &&
                                                      !rotated->get<std::string>().empty()
                                                  ? fromStd(rotated->get<std::string>())
                                                  : refreshToken;
                      return keepRefreshed(access, refresh, generation);
                  } catch (const HttpError& error) {
                      if (isRefusal(error))
                          return afterRefusal(refreshToken, generation);
                      qDebug().noquote() << "token refresh:" << error.what();
                  } catch (const std::exception& error) {
                      qDebug().noquote() << "token refresh:" << error.what();
                  }
                  // No answer, a server error or a malformed answer: the session stays, this request fails.
                  return ready(false);
              })
        .unwrap();
}

QFuture<bool> ApiClient::keepRefreshed(const QString& access, const QString& refresh, quint64 generation)
{
    // Asked again: a sign-out elsewhere while the refresh was on its way would be undone by writing the
    // new pair.
    return signedOutElsewhere()
        .then(this,
              [this, access, refresh, generation](bool over) -> QFuture<bool> {
                  // Signed out or in again meanwhile: this pair belongs to a session that is over.
                  if (generation != m_generation)
                      return ready(m_access.has_value() && isSignedIn());
                  if (over)
                      return forgetSignedOutElsewhere();
                  // The pair is held in memory at once, and writeHeldPair() absorbs a failed
                  // write, so the waiting requests go on even when storage refuses it.
                  return saveTokens(access, refresh).then([] { return true; });
              })
        .unwrap();
}

// Decides what a refused refresh token means. With r1 refused, a stored a2/r2 shows that another
// window renewed the pair, and it is adopted. A stored r1, half a pair or unreadable storage leads
// to logout().
QFuture<bool> ApiClient::afterRefusal(const QString& refusedToken, quint64 generation)
{
    return m_tokenStore.read()
        .then(this,
              [this, refusedToken, generation](QFuture<TokenPair> done) -> QFuture<bool> {
                  // The refusal concerns a pair no longer held; logging out here would end the
                  // newer sign-in.
                  if (generation != m_generation)
                      return ready(m_access.has_value() && isSignedIn());
                  std::optional<TokenPair> stored;
                  try {
                      stored = http::resultOf(done);
                  } catch (const std::exception& error) {
                      qDebug().noquote() << "token store:" << error.what();
                  }
                  // Another window stored a new pair while this refresh was on its way.
                  if (stored && nonEmpty(stored->refresh) && stored->refresh != refusedToken &&
                      nonEmpty(stored->access)) {
                      adopt(*stored);
                      return ready(true);
                  }
                  return resultAfter(logout(), false);
              })
        .unwrap();
}

} // namespace tavrik::api
