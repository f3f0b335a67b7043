/*
 * Gives the server tests a running server, an HTTP client and short helpers for requests. A
 * derived fixture calls SetUp() first and then creates its users and data on the server. Helpers
 * add the /api/v1 prefix, so paths outside it go through the client directly.
 */
#pragma once

#include "test_server/test_server.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

namespace tavrik::testserver::test {

// A server on a free loopback port and a plain HTTP client for it.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server.start();
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        // Makes a request that gets no answer fail after 5 seconds.
        client->set_read_timeout(5, 0);
    }

    httplib::Headers bearer(const std::string& token) const { return {{"Authorization", "Bearer " + token}}; }

    // An empty token sends no Authorization header at all, which the sign-in requests rely on.
    httplib::Result post(const std::string& path, const Json& body, const std::string& token = {})
    {
        return client->Post(("/api/v1" + path).c_str(), token.empty() ? httplib::Headers{} : bearer(token),
                            body.dump(), "application/json");
    }

    httplib::Result get(const std::string& path, const std::string& token = {})
    {
        return client->Get(("/api/v1" + path).c_str(), token.empty() ? httplib::Headers{} : bearer(token));
    }

    // A missing answer fails the test and gives a null value. A body that isn't JSON gives a
    // discarded value instead of an exception.
    static Json json(const httplib::Result& result)
    {
        EXPECT_TRUE(result) << "no answer";
        return result ? Json::parse(result->body, nullptr, false) : Json();
    }

    static Json change(const std::string& entity, const std::string& id, const Json& data,
                       const std::string& updatedAt = "2024-05-01T10:00:00.000Z",
                       const std::string& op = "upsert")
    {
        return {{"entity", entity}, {"id", id}, {"op", op}, {"data", data}, {"updated_at", updatedAt}};
    }

    // Declared before the client, so the client is destroyed first.
    TestServer server;
    std::unique_ptr<httplib::Client> client;
};

} // namespace tavrik::testserver::test
