#include "features/notes/note_images.h"

#include "data/api/api_client.h"
#include "data/media/media_cache.h"
#include "platform/continue_on.h"
#include "providers.h"

#include <QCryptographicHash>
#include <QDebug>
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
    if (size.isValid() && (size.width() > maxSide || size.height() > maxSide))
        reader.setScaledSize(size.scaled(maxSide, maxSide, Qt::KeepAspectRatio));
    return reader.read();
}

} // namespace

bool NoteImages::isWebAddress(const QUrl& address)
{
    const QString scheme = address.scheme().toLower();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !address.host().isEmpty();
}

void NoteImages::setRefusalTexts(QString tooLarge, QString stalled)
{
    m_tooLargeText = std::move(tooLarge);
    m_stalledText = std::move(stalled);
}

QString NoteImages::refusal(const QUrl& address) const
{
    const auto found = m_refused.constFind(address);
    if (found == m_refused.constEnd())
        return {};
    return *found == Refusal::tooLarge ? m_tooLargeText : m_stalledText;
}

std::optional<QImage> NoteImages::image(const QUrl& address)
{
    if (!isWebAddress(address))
        return std::nullopt;
    if (const auto found = m_images.constFind(address); found != m_images.constEnd())
        return found->isNull() ? std::nullopt : std::optional<QImage>(*found);
    if (!m_fetch || m_asked.contains(address))
        return std::nullopt;
    m_asked.insert(address);
    const auto fail = [this, address](std::exception_ptr error) { failed(address, error); };
    continueOn(
        this, m_fetch(address.toString(QUrl::FullyEncoded)),
        [this, address, fail](const QString& path) {
            continueOn(
                this, QtConcurrent::run(decoded, path),
                [this, address](const QImage& image) {
                    m_images.insert(address, image);
                    emit arrived();
                },
                fail);
        },
        fail);
    return std::nullopt;
}

void NoteImages::failed(const QUrl& address, std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const http::HttpError& httpError) {
        if (httpError.kind() == http::HttpError::Kind::TooLarge)
            m_refused.insert(address, Refusal::tooLarge);
        else if (httpError.kind() == http::HttpError::Kind::ReceiveTimeout)
            m_refused.insert(address, Refusal::stalled);
    } catch (...) {
    }
    qDebug().noquote() << QStringLiteral("note image download failed: ") + api::ApiClient::describe(error);
    m_images.insert(address, QImage());
    emit arrived();
}

QFuture<QString> fetchNoteImage(api::ApiClient& api, const QString& folder, const QString& address)
{
    const QString id =
        QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
    return media::MediaCache::fetch(api, folder, QStringLiteral("note_"), id, address,
                                    media::MediaCache::noteImageLimit);
}

NoteImages::Fetch mediaCacheFetch(Providers& providers)
{
    return [&providers](const QString& address) {
        return fetchNoteImage(providers.apiClientProvider.read(), providers.mediaFolder(), address);
    };
}

} // namespace tavrik::ui
