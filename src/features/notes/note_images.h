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

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// The pictures a note shows, taken only from web addresses: each is fetched once through the media
// cache and decoded on a worker thread, never on the interface thread and never from a local file the
// note names.
class NoteImages final : public QObject {
    Q_OBJECT
public:
    // The local copy of the picture at a web address; fails with the download's error.
    using Fetch = std::function<QFuture<QString>(const QString& address)>;

    using QObject::QObject;

    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    // The picture when it has arrived; asks for it the first time. None for anything but an http or
    // https address, while it is on its way and when it failed.
    std::optional<QImage> image(const QUrl& address);

    static bool isWebAddress(const QUrl& address);

    // The short reasons shown beside the link of a picture that passed the size limit or whose download
    // stalled.
    void setRefusalTexts(QString tooLarge, QString stalled);
    // Why the picture at the address is shown as its link; empty while it may still be shown.
    QString refusal(const QUrl& address) const;

signals:
    // A picture arrived or failed: what was laid out with a stand-in can be laid out again.
    void arrived();

private:
    enum class Refusal { tooLarge, stalled };

    void failed(const QUrl& address, std::exception_ptr error);

    Fetch m_fetch;
    QString m_tooLargeText;
    QString m_stalledText;
    QHash<QUrl, Refusal> m_refused;
    // A null image once the address failed; absent while fetching.
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_asked;
};

// The copy of a note's picture in the media folder, downloaded once up to the note image limit.
QFuture<QString> fetchNoteImage(api::ApiClient& api, const QString& folder, const QString& address);
// fetchNoteImage with the server's client and the user's media folder.
NoteImages::Fetch mediaCacheFetch(Providers& providers);

} // namespace tavrik::ui
