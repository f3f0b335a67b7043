/*
 * Gives a request value its operations: method names for the wire, layered time-outs, form parts
 * kept in the order added, and headers found without regard to case. setHeader() goes through
 * removeHeader(), so it replaces every earlier entry of that name, while headerValue() returns the
 * first match in a list.
 */
#include "platform/http/http_request.h"

namespace tavrik::http {

QByteArray methodName(Method method)
{
    switch (method) {
    case Method::Get:
        return QByteArrayLiteral("GET");
    case Method::Post:
        return QByteArrayLiteral("POST");
    case Method::Put:
        return QByteArrayLiteral("PUT");
    case Method::Patch:
        return QByteArrayLiteral("PATCH");
    case Method::Delete:
        return QByteArrayLiteral("DELETE");
    }
    return QByteArrayLiteral("GET");
}

Timeouts Timeouts::over(const Timeouts& fallback) const
{
    // Each limit is chosen on its own: a connect of 5 seconds over a fallback of 10 to connect and
    // 30 to send gives 5 and 30. A zero duration is present, so it wins too.
    return Timeouts{.connect = connect ? connect : fallback.connect,
                    .send = send ? send : fallback.send,
                    .receive = receive ? receive : fallback.receive,
                    .total = total ? total : fallback.total};
}

MultipartForm& MultipartForm::addField(const QString& name, const QString& value)
{
    parts.emplace_back(Field{name, value});
    return *this;
}

MultipartForm& MultipartForm::addFile(const QString& name, const QString& path)
{
    parts.emplace_back(File{name, path});
    return *this;
}

QByteArray headerValue(const HeaderList& headers, const QByteArray& name)
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QByteArray HttpRequest::header(const QByteArray& name) const
{
    return headerValue(headers, name);
}

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    removeHeader(name);
    headers.append({name, value});
}

void HttpRequest::removeHeader(const QByteArray& name)
{
    headers.removeIf(
        [&](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

} // namespace tavrik::http
