#pragma once

#include "features/notes/note_image_failure.h"
#include "platform/http/http_request.h"
#include "platform/timers.h"

#include <QFuture>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::http {
class HttpClient;
}

namespace tavrik::ui {

// The pictures a note shows, taken only from web addresses: each is fetched once through the media
// cache and decoded on a worker thread, never on the interface thread and never from a local file the
// note names. They travel over a client of their own, without credentials, which ends every download
// still running when the pictures' view goes.
class NoteImages final : public QObject {
    Q_OBJECT
public:
    // A picture waits 10 s for a connection and 30 s for each next byte, and is whole within 2 minutes,
    // at most media::MediaCache::noteImageLimit bytes.
    static constexpr http::Timeouts timeouts{.connect = std::chrono::seconds(10),
                                             .send = std::nullopt,
                                             .receive = std::chrono::seconds(30),
                                             .total = std::chrono::minutes(2)};

    // The local copy of the picture at a web address, downloaded through the given client; fails with
    // the download's error.
    using Fetch = std::function<QFuture<QString>(http::HttpClient& web, const QString& address)>;
    // The short reason shown beside the link of a picture that failed.
    using Describe = std::function<QString(const NoteImageFailure& failure)>;

    // Qt's timers when none are given.
    explicit NoteImages(QObject* parent = nullptr, TimerFactory* timers = nullptr);
    ~NoteImages() override;

    void setFetch(Fetch fetch) { m_fetch = std::move(fetch); }
    void setDescribe(Describe describe) { m_describe = std::move(describe); }
    // The picture when it has arrived; asks for it the first time. None for anything but an http or
    // https address, while it is on its way and when it failed.
    std::optional<QImage> image(const QUrl& address);

    static bool isWebAddress(const QUrl& address);

    // Why the picture at the address is shown as its link; empty while it may still be shown.
    QString refusal(const QUrl& address) const;

signals:
    // A picture arrived or failed: what was laid out with a stand-in can be laid out again.
    void arrived();

private:
    void failed(const QUrl& address, const NoteImageFailure& failure, const QString& why);
    http::HttpClient& web();

    TimerFactory* m_timers;
    Fetch m_fetch;
    Describe m_describe;
    QHash<QUrl, NoteImageFailure> m_failures;
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_asked;
    // Set while the downloads still running are ended with the view: that is no failure to tell.
    bool m_closing = false;
    std::unique_ptr<http::HttpClient> m_web;
};

// The copy of a note's picture in the media folder, downloaded once up to the note image limit.
QFuture<QString> fetchNoteImage(http::HttpClient& web, const QString& folder, const QString& address);
// fetchNoteImage into the user's media folder.
NoteImages::Fetch mediaCacheFetch(AppServices& appServices);

} // namespace tavrik::ui
