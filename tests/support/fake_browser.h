#pragma once

#include "data/auth/google_auth.h"

#include "async.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>
#include <vector>

namespace tavrik::test {

// Plays the system browser: it asks the identity provider for the authorisation URL and, like a browser,
// follows the provider's redirect to the loopback listener.
class FakeBrowser {
public:
    enum class Mode {
        Fails,           // the browser cannot be opened
        StaysIdle,       // opens, but the user never acts
        StopsAtProvider, // fetches the provider's answer and keeps its redirect for the test
        FollowsRedirect, // the whole round trip
    };

    struct Page {
        int status = 0;
        QByteArray body;
        QByteArray location;
        QList<QNetworkReply::RawHeaderPair> headers;

        QByteArray header(const QByteArray& name) const
        {
            for (const auto& [key, value] : headers) {
                if (key.compare(name, Qt::CaseInsensitive) == 0)
                    return value;
            }
            return {};
        }
    };

    Mode mode = Mode::FollowsRedirect;
    std::optional<QUrl> opened;
    std::optional<QUrl> redirect;
    std::vector<Page> listenerPages;

    auth::GoogleAuth::BrowserOpener opener()
    {
        return [this](const QUrl& url) {
            opened = url;
            if (mode == Mode::Fails)
                return false;
            if (mode != Mode::StaysIdle)
                fetch(url, [this](const Page& provider) { followed(provider); });
            return true;
        };
    }

    // A page of the listener or the provider, fetched the way a browser would but without following
    // redirects; runs the event loop until it arrives.
    Page visit(const QUrl& url)
    {
        std::optional<Page> page;
        fetch(url, [&](const Page& arrived) { page = arrived; });
        waitUntil([&] { return page.has_value(); });
        return page.value_or(Page{});
    }

    QUrlQuery openedQuery() const { return QUrlQuery(opened.value_or(QUrl())); }
    QUrl redirectUri() const
    {
        return QUrl(openedQuery().queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    }
    QUrl listenerUrl(const QString& pathAndQuery) const
    {
        return QUrl(redirectUri().toString() + pathAndQuery);
    }

private:
    void fetch(const QUrl& url, std::function<void(const Page&)> done)
    {
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = m_network.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [reply, done = std::move(done)] {
            done({.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                  .body = reply->readAll(),
                  .location = reply->rawHeader("Location"),
                  .headers = reply->rawHeaderPairs()});
            reply->deleteLater();
        });
    }

    void followed(const Page& provider)
    {
        if (provider.location.isEmpty())
            return;
        redirect = QUrl::fromEncoded(provider.location);
        if (mode == Mode::FollowsRedirect)
            fetch(*redirect, [this](const Page& page) { listenerPages.push_back(page); });
    }

    QNetworkAccessManager m_network;
};

} // namespace tavrik::test
