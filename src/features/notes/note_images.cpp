/*
 * Fetches, decodes and keeps the pictures of a note, and turns a failed download into a reason and
 * a text for the reader. image() answers at once from what is held; the first request for an
 * address also starts the download, then the decoding on a pool thread. The chain ends in a stored
 * picture or a stored failure, each followed by arrived(), upon which the caller can ask again.
 * Downloads need setFetch first, and refusal() gives a text only after setDescribe.
 */
#include "features/notes/note_images.h"

#include "core/app_services.h"
#include "data/api/api_client.h"
#include "data/api/api_errors.h"
#include "data/media/media_cache.h"
#include "platform/continue_on.h"
#include "platform/http/http_client.h"
#include "l10n/gen/app_localizations.h"
#include "platform/http/http_error.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QFile>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

namespace tavrik::ui {

namespace {

// Larger pictures are scaled down while decoding, so no note can make the process hold a huge one.
constexpr int maxSide = 2048;

QImage decoded(const QString& path)
{
    QImageReader reader(path);
    QSize size = reader.size();
    // Fits the picture into the square with its proportions kept: 4096 x 1024 is read as 2048 x
    // 512. A format that cannot tell its size beforehand gives an invalid one and is read
    // unscaled.
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    QImage image = reader.read();
    // A copy that is no picture (a server's page in its place) is not kept: the next showing asks again.
    if (image.isNull())
        QFile::remove(path);
    return image;
}

} // namespace

NoteImageFailure noteImageFailure(std::exception_ptr error)
{
    using Kind = http::HttpError::Kind;
    using Reason = NoteImageFailure::Reason;
    // Rethrowing is how the type behind the pointer is found. The pointer must hold an exception,
    // as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& failure) {
        switch (failure.kind()) {
        case Kind::TooLarge:
            return {Reason::tooLarge};
        case Kind::ReceiveTimeout:
        case Kind::SendTimeout:
            return {Reason::stalled};
        case Kind::TotalTimeout:
            return {Reason::tooSlow};
        case Kind::Redirects:
            return {Reason::redirectLoop};
        case Kind::Refused:
            return {Reason::addressRefused};
        case Kind::Status:
            return {Reason::serverError, failure.status()};
        case Kind::Connection:
        case Kind::ConnectTimeout:
            return {Reason::connectionFailed};
        case Kind::Undecodable:
            return {Reason::unreadable};
        }
    } catch (const api::ApiFormatError&) {
        return {Reason::unreadable};
    } catch (...) {
    }
    // Reached by exceptions of other types, which the last handler swallows: the reason is other
    // and the status 0.
    return {};
}

QString noteImageFailureText(const AppLocalizations& l10n, const NoteImageFailure& failure)
{
    using Reason = NoteImageFailure::Reason;
    switch (failure.reason) {
    case Reason::tooLarge:
        return l10n.noteImageTooLarge();
    case Reason::stalled:
        return l10n.noteImageStalled();
    case Reason::tooSlow:
        return l10n.noteImageTooSlow();
    case Reason::redirectLoop:
        return l10n.noteImageRedirectLoop();
    case Reason::addressRefused:
        return l10n.noteImageAddressRefused();
    case Reason::unreadable:
        return l10n.noteImageUnreadable();
    case Reason::serverError:
        return l10n.noteImageServerError(failure.status);
    case Reason::connectionFailed:
        return l10n.noteImageConnectionFailed();
    case Reason::other:
        break;
    }
    return l10n.noteImageUnavailable();
}

NoteImages::NoteImages(QObject* parent, TimerFactory* timers)
    : QObject(parent)
    , m_timers(timers)
{
}

NoteImages::~NoteImages()
{
    // Set before the client goes, since ending it fails the downloads still running; fail would
    // otherwise record them and emit arrived() from an object being destroyed.
    m_closing = true;
    m_web.reset();
}

bool NoteImages::isWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address.host().isEmpty();
}

QString NoteImages::refusal(const QUrl& address) const
{
    const auto found = m_failures.constFind(address);
    // Empty as well for a failed picture while no describer is set.
    if (found == m_failures.constEnd() || !m_describe)
        return {};
    return m_describe(*found);
}

http::HttpClient& NoteImages::web()
{
    // Made at the first picture: most notes have none.
    if (!m_web)
        m_web = std::make_unique<http::HttpClient>(
            http::HttpClient::Options{.timeouts = timeouts, .timers = m_timers});
    return *m_web;
}

std::optional<QImage> NoteImages::image(const QUrl& address)
{
    if (!isWebAddress(address))
        return std::nullopt;
    if (const auto found = m_images.constFind(address); found != m_images.constEnd())
        return *found;
    // Without a fetch the address is not marked as asked, so a call after setFetch can still start
    // the download.
    if (!m_fetch || m_asked.contains(address))
        return std::nullopt;
    // Marked before the download starts and never unmarked: layouts repeated meanwhile start no
    // second one, and a failed address is not tried again by this object.
    m_asked.insert(address);
    const auto fail = [this, address](std::exception_ptr error) {
        if (!m_closing)
            failed(address, noteImageFailure(error), api::ApiClient::describe(error));
    };
    continueOn(
        this, m_fetch(web(), address.toString(QUrl::FullyEncoded)),
        [this, address, fail](const QString& path) {
            // The worker gets only the path and touches no member, so the maps need no lock for
            // it.
            continueOn(
                this, QtConcurrent::run(decoded, path),
                [this, address](const QImage& image) {
                    // A file that does not decode gives a null image and no exception, so it
                    // arrives here and not in fail.
                    if (image.isNull()) {
                        failed(address, {NoteImageFailure::Reason::unreadable},
                               QStringLiteral("no image in the answer"));
                        return;
                    }
                    // Stored before the signal, so that a slot calling image() again finds the
                    // picture.
                    m_images.insert(address, image);
                    emit arrived();
                },
                fail);
        },
        fail);
    return std::nullopt;
}

void NoteImages::failed(const QUrl& address, const NoteImageFailure& failure, const QString& why)
{
    qDebug().noquote() << QStringLiteral("note image download failed: ") + why;
    // Recorded before the signal, so that refusal() already knows the reason when the note is laid
    // out again.
    m_failures.insert(address, failure);
    emit arrived();
}

QFuture<QString> fetchNoteImage(http::HttpClient& web, const QString& folder, const QString& address)
{
    // Gives any address an id of 40 hex digits, whatever its length or characters; the same
    // address gives the same id, by which its copy is found again.
    const QString id =
        QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
    return media::MediaCache::fetch(web, folder, QStringLiteral("note_"), id, address,
                                    media::MediaCache::noteImageLimit);
}

NoteImages::Fetch mediaCacheFetch(AppServices& appServices)
{
    // Holds a reference, so the services must outlive the returned function. The folder is asked
    // for at each download, not once when the function is made.
    return [&appServices](http::HttpClient& web, const QString& address) {
        return fetchNoteImage(web, appServices.mediaFolder(), address);
    };
}

} // namespace tavrik::ui
