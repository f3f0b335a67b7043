/*
 * Builds the text that what() returns for a failed exchange. The constructor joins a headline and
 * the technical detail once and keeps them as UTF-8 bytes in m_what, so what() only hands out a
 * pointer and can neither allocate nor throw.
 */
#include "platform/http/http_error.h"

namespace tavrik::http {
namespace {

QString kindName(HttpError::Kind kind)
{
    switch (kind) {
    case HttpError::Kind::Connection:
        return QStringLiteral("connection failed");
    case HttpError::Kind::ConnectTimeout:
        return QStringLiteral("connect time-out");
    case HttpError::Kind::SendTimeout:
        return QStringLiteral("send time-out");
    case HttpError::Kind::ReceiveTimeout:
        return QStringLiteral("receive time-out");
    case HttpError::Kind::TotalTimeout:
        return QStringLiteral("total time-out");
    case HttpError::Kind::Status:
        return QStringLiteral("error status");
    case HttpError::Kind::Refused:
        return QStringLiteral("request refused");
    case HttpError::Kind::Redirects:
        return QStringLiteral("too many redirects");
    case HttpError::Kind::TooLarge:
        return QStringLiteral("answer too large");
    case HttpError::Kind::Undecodable:
        return QStringLiteral("answer undecodable");
    }
    return {};
}

} // namespace

HttpError::HttpError(Kind kind, QString message, std::optional<HttpResponse> response, QString detail)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_response(std::move(response))
{
    // An empty message falls back to the kind's name, in this text only: a ConnectTimeout with the
    // detail "X" reads "connect time-out (X)", while message() stays empty.
    QString text = m_message.isEmpty() ? kindName(kind) : m_message;
    if (!detail.isEmpty())
        text += QStringLiteral(" (") + detail + QLatin1Char(')');
    m_what = text.toUtf8();
}

} // namespace tavrik::http
