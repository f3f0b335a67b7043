/*
 * Encodes the parts of request addresses and judges which server addresses may be used. The
 * functions keep no state and build on each other: isAllowedServerUrl() on isHttpUrl() and
 * isLoopbackHost(), sameOrigin() on effectivePort(). Schemes and the name localhost are matched
 * without regard to case.
 */
#include "platform/http/url_rules.h"

#include <QHostAddress>

#include <stdexcept>

namespace tavrik::http {
namespace {

int effectivePort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // Under https, an absent port and an explicit 443 both give 443. Another scheme without a port
    // gives -1.
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

} // namespace

QString pathSegment(const QString& value)
{
    // Percent-encoding leaves dots as they are, so it could not defuse "." and ".." by itself.
    if (value.isEmpty() || value == QLatin1String(".") || value == QLatin1String(".."))
        throw std::invalid_argument("invalid id in an address: \"" + value.toStdString() + "\"");
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString encodeQuery(const QList<QPair<QString, QString>>& items)
{
    QStringList pairs;
    for (const auto& [name, value] : items) {
        pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(name)) + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value)));
    }
    return pairs.join(QLatin1Char('&'));
}

bool isHttpUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress reads numeric addresses only and looks nothing up, so any other name gives a
    // null address and false.
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool isAllowedServerUrl(const QUrl& url)
{
    // User info in the address rules it out even over https.
    if (!isHttpUrl(url) || !url.userInfo().isEmpty())
        return false;
    return url.scheme().toLower() == QLatin1String("https") || isLoopbackHost(url.host());
}

} // namespace tavrik::http
