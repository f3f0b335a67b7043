#include "features/notes/note_images.h"

#include "features/media/image_lookups.h"
#include "platform/continue_on.h"
#include "providers.h"

#include <QCryptographicHash>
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

std::optional<QImage> NoteImages::image(const QUrl& address)
{
    if (!isWebAddress(address))
        return std::nullopt;
    if (const auto found = m_images.constFind(address); found != m_images.constEnd())
        return found->isNull() ? std::nullopt : std::optional<QImage>(*found);
    if (!m_fetch || m_asked.contains(address))
        return std::nullopt;
    m_asked.insert(address);
    const auto fail = [this, address](std::exception_ptr) {
        m_images.insert(address, QImage());
        emit arrived();
    };
    continueOn(
        this, m_fetch(address.toString(QUrl::FullyEncoded)),
        [this, address, fail](const std::optional<QString>& path) {
            if (!path) {
                fail(nullptr);
                return;
            }
            continueOn(
                this, QtConcurrent::run(decoded, *path),
                [this, address](const QImage& image) {
                    m_images.insert(address, image);
                    emit arrived();
                },
                fail);
        },
        fail);
    return std::nullopt;
}

NoteImages::Fetch mediaCacheFetch(Providers& providers)
{
    return [&providers](const QString& address) {
        const QString id =
            QString::fromLatin1(QCryptographicHash::hash(address.toUtf8(), QCryptographicHash::Sha1).toHex());
        return lookupMedia(providers.apiClientProvider.read(), providers.mediaFolder(),
                           QStringLiteral("note_"), id, address,
                           QStringLiteral("note image download failed: "));
    };
}

} // namespace tavrik::ui
