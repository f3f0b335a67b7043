/*
 * Turns an error into one text for display. An exception pointer is rethrown to reach its type; an
 * HTTP error then prefers the server's explanation, next its own message, and last a fixed text.
 */
#include "data/api/api_client.h"

namespace tavrik::api {
namespace {

QString textOf(const Json& value)
{
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_null())
        return {};
    if (value.is_array()) {
        QStringList parts;
        // Nested lists flatten through the recursion: ["a", ["b", 3]] gives "a, b, 3".
        for (const Json& item : value)
            parts.append(textOf(item));
        return parts.join(QStringLiteral(", "));
    }
    return fromStd(value.dump());
}

} // namespace

QString ApiClient::serverExplanation(const http::HttpError& error)
{
    if (!error.response())
        return {};
    const std::optional<Json> body = parseJson(error.response()->body);
    if (!body || !body->is_object() || body->empty())
        return {};
    // Only the first entry is used: {"detail": "No access"} gives "No access".
    return textOf(body->begin().value());
}

QString ApiClient::describe(const std::exception& error)
{
    if (const auto* httpError = dynamic_cast<const http::HttpError*>(&error)) {
        const QString explanation = serverExplanation(*httpError);
        if (!explanation.isEmpty())
            return explanation;
        return httpError->message().isEmpty() ? QStringLiteral("Network error") : httpError->message();
    }
    return QString::fromUtf8(error.what());
}

QString ApiClient::describe(std::exception_ptr error)
{
    try {
        // Rethrowing a null pointer is undefined, so it falls through to the fixed text.
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& caught) {
        return describe(caught);
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}

} // namespace tavrik::api
