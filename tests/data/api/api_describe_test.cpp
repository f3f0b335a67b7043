/*
 * Pins the line of text that ApiClient::describe makes of a failure, with no server or client
 * object needed. A status error gives the first value of its JSON object body, or its own message
 * when there is none to use. A network error without a message gets a fixed text, and other
 * exceptions give what they say themselves.
 */
#include "data/api/api_client.h"

#include <gtest/gtest.h>

using namespace tavrik;
using api::ApiClient;
using http::HttpError;

namespace {

// The message holds the status, so a 400 reads "The request failed (HTTP 400)." whenever the body
// has nothing to offer.
HttpError statusError(int status, const QByteArray& body)
{
    return HttpError(HttpError::Kind::Status, QStringLiteral("The request failed (HTTP %1).").arg(status),
                     http::HttpResponse{.status = status, .body = body});
}

TEST(Describe, TakesTheFirstValueOfAJsonErrorBody)
{
    // The first value is the first in the body's own order: "email" wins over a later "detail",
    // and its list is joined with ", ". Numbers become text. An empty object, a null, a bare list
    // and HTML fall back to the message.
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {R"({"detail": "Not found.", "code": "x"})", "Not found."},
        {R"({"email": ["Enter a valid e-mail.", "Too long."], "detail": "x"})",
         "Enter a valid e-mail., Too long."},
        {R"({"limit": 42})", "42"},
        {R"({"ratio": 1.5})", "1.5"},
        {R"({"errors": [1, "two"]})", "1, two"},
        {R"({})", "The request failed (HTTP 400)."},
        {R"({"detail": null})", "The request failed (HTTP 400)."},
        {R"(["a list"])", "The request failed (HTTP 400)."},
        {"<html>Bad gateway</html>", "The request failed (HTTP 400)."},
    };
    for (const auto& [body, expected] : cases)
        EXPECT_EQ(ApiClient::describe(statusError(400, body)), expected) << body.toStdString();
}

TEST(Describe, NetworkErrorsWithoutAMessageSayNetworkError)
{
    EXPECT_EQ(ApiClient::describe(HttpError(HttpError::Kind::Connection, QString())),
              QStringLiteral("Network error"));
    EXPECT_EQ(ApiClient::describe(HttpError(HttpError::Kind::ConnectTimeout, QString())),
              QStringLiteral("Network error"));
    // A message of its own wins over the fixed text.
    EXPECT_EQ(ApiClient::describe(HttpError(HttpError::Kind::ReceiveTimeout, QStringLiteral("Too slow."))),
              QStringLiteral("Too slow."));
}

TEST(Describe, OtherErrorsGiveTheirOwnText)
{
    EXPECT_EQ(ApiClient::describe(api::ApiFormatError()),
              QStringLiteral("Unexpected answer from the server."));
    EXPECT_EQ(ApiClient::describe(std::runtime_error("disk full")), QStringLiteral("disk full"));
    EXPECT_EQ(ApiClient::describe(std::make_exception_ptr(std::runtime_error("boom"))),
              QStringLiteral("boom"));
    // An int is not a std::exception and has no text to ask for.
    EXPECT_EQ(ApiClient::describe(std::make_exception_ptr(42)), QStringLiteral("Unknown error"));
}

} // namespace
