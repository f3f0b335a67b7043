#pragma once

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <optional>

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// The pictures a note shows, taken only from web addresses: each is fetched once through the media
// cache and decoded on a worker thread, never on the interface thread and never from a local file the
// note names.
class NoteImages final : public QObject {
    Q_OBJECT
public:
    // The local copy of the picture at a web address, or none when it cannot be had.
    using Fetch = std::function<QFuture<std::optional<QString>>(const QString& address)>;

    using QObject::QObject;

    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // The picture when it has arrived; asks for it the first time. None for anything but an http or
    // https address, while it is on its way and when it failed.
    std::optional<QImage> image(const QUrl& address);

    static bool isWebAddress(const QUrl& address);

signals:
    // A picture arrived or failed: what was laid out with a stand-in can be laid out again.
    void arrived();

private:
    Fetch m_fetch;
    // A null image once the address failed; absent while fetching.
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_asked;
};

// Fetches through the shared media cache, with the server's client.
NoteImages::Fetch mediaCacheFetch(Providers& providers);

} // namespace tavrik::ui
