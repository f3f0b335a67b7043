#pragma once

#include "platform/http/http_response.h"

#include <exception>
#include <optional>

namespace tavrik::http {

// A failed exchange. Carries the answer when there was one (an error status), else only what went wrong.
class HttpError : public std::exception {
public:
    enum class Kind {
        Connection,     // no answer: refused, unreachable, dropped, TLS failure
        ConnectTimeout, // no connection within the connect time-out
        SendTimeout,    // the request was not sent within the send time-out
        ReceiveTimeout, // the answer stalled longer than the receive time-out
        TotalTimeout,   // the whole exchange took longer than its total time-out
        Status,         // an answer with a status outside 200 to 299
        Refused,        // the client would not send the request (an unsafe address, an unreadable file)
        Redirects,      // the server redirected more times than the client follows
        TooLarge,       // the answer's body passed the request's limit
        Undecodable,    // a successful answer whose body could not be read as sent (broken compression)
    };

    // The message is for the user and may be empty; the detail is technical and only for debug lines.
    HttpError(Kind kind, QString message, std::optional<HttpResponse> response = std::nullopt,
              QString detail = {});

    Kind kind() const { return m_kind; }
    const QString& message() const { return m_message; }
    const std::optional<HttpResponse>& response() const { return m_response; }
    // The answer's status, 0 without an answer.
    int status() const { return m_response ? m_response->status : 0; }
    QByteArray body() const { return m_response ? m_response->body : QByteArray(); }

    const char* what() const noexcept override { return m_what.constData(); }

private:
    Kind m_kind;
    QString m_message;
    std::optional<HttpResponse> m_response;
    QByteArray m_what;
};

} // namespace tavrik::http
