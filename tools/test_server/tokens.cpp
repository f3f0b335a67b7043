/*
 * Issues pairs of access and refresh tokens, finds the user behind one, and exchanges a refresh
 * token for a new pair. Each token is a row in the tokens table, found by its SHA-256 hash and
 * kind, and counts until its expiry passes on the context's clock.
 */
#include "test_server/tokens.h"

#include "test_server/crypto.h"
#include "test_server/sql_values.h"

namespace tavrik::testserver {

namespace {

// The LL keeps the product in 64 bits: 2,592,000,000 does not fit a 32-bit int.
constexpr qint64 refreshLifetimeMs = 30LL * 24 * 3600 * 1000;

void store(ServerContext& context, const std::string& token, qint64 userId, const char* kind,
           qint64 expiresAt)
{
    context.sql().execute(
        QStringLiteral("INSERT INTO tokens (hash, user_id, kind, expires_at) VALUES (?, ?, ?, ?)"),
        {textValue(sha256Hex(token)), userId, QString::fromLatin1(kind), expiresAt});
}

// An unknown token, one of the other kind and an expired one all give nothing. The comparison is
// strict, so a token is already dead at its exact expiry time.
std::optional<qint64> liveToken(ServerContext& context, const std::string& token, const char* kind)
{
    const auto row = context.sql().selectOne(
        QStringLiteral("SELECT user_id FROM tokens WHERE hash = ? AND kind = ? AND expires_at > ?"),
        {textValue(sha256Hex(token)), QString::fromLatin1(kind), context.nowMs()});
    if (!row)
        return std::nullopt;
    return sql::integerOf(row->at(0));
}

} // namespace

TokenPair issueTokens(ServerContext& context, qint64 userId)
{
    const qint64 now = context.nowMs();
    TokenPair pair{randomToken(), randomToken()};
    store(context, pair.access, userId, "access",
          now + std::chrono::milliseconds(context.settings.accessTokenLifetime).count());
    store(context, pair.refresh, userId, "refresh", now + refreshLifetimeMs);
    return pair;
}

std::optional<qint64> userForAccessToken(ServerContext& context, const std::string& token)
{
    return liveToken(context, token, "access");
}

std::optional<TokenPair> rotateRefreshToken(ServerContext& context, const std::string& refresh)
{
    const auto userId = liveToken(context, refresh, "refresh");
    if (!userId)
        return std::nullopt;
    // The old row goes before the new pair is issued, so the same refresh token cannot be
    // exchanged again.
    context.sql().execute(QStringLiteral("DELETE FROM tokens WHERE hash = ?"),
                          {textValue(sha256Hex(refresh))});
    return issueTokens(context, *userId);
}

void expireAccessTokens(ServerContext& context)
{
    // Zero lies before the current time, so liveToken rejects these rows. Refresh tokens are
    // untouched and can still be exchanged for a new pair.
    context.sql().execute(QStringLiteral("UPDATE tokens SET expires_at = 0 WHERE kind = 'access'"));
}

} // namespace tavrik::testserver
