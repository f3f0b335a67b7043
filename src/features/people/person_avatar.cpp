/*
 * Paints round avatars and supplies the pictures shown in them. The pixmap helper and the widget
 * share one painting function, so an icon and a widget of the same size look alike. Fetching is
 * driven by asking for a picture: the first request for an address yields a null image and may
 * start a download, and a later signal carrying that address tells whoever shows it to ask again.
 */
#include "features/people/person_avatar.h"

#include "core/links/open_link.h"
#include "core/theme/app_colors.h"
#include "data/api/api_client.h"
#include "features/shared/cover_image.h"
#include "features/shared/person_fields.h"
#include "platform/continue_on.h"

#include <QPainter>
#include <QPainterPath>
#include <QUrl>

namespace tavrik::ui {

void paintAvatar(QPainter& painter, const QRectF& circle, const QString& name, const QImage& picture,
                 qreal letterScale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::accent100());
    painter.drawEllipse(circle);
    QFont font = painter.font();
    // Truncated to whole pixels and never below 8: a radius of 14 at scale 0.9 gives 12.6, so 12,
    // while a radius of 8 gives 7.2 and is raised to 8.
    font.setPixelSize(qMax(8, int(circle.height() / 2 * letterScale)));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(AppColors::accent700());
    painter.drawText(circle, Qt::AlignCenter, avatarInitial(name));
    if (!picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        // The target size is in device pixels, so a circle 28 across on a display of ratio 2 asks
        // for 56 by 56 and stays sharp.
        painter.drawImage(
            circle, coverImage(picture, (circle.size() * painter.device()->devicePixelRatioF()).toSize()));
    }
    painter.restore();
}

QPixmap avatarPixmap(const QString& name, const QImage& picture, int radius, qreal devicePixelRatio,
                     qreal letterScale)
{
    QPixmap pixmap(QSize(2 * radius, 2 * radius) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap's content is undefined, and the corners outside the circle are never painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintAvatar(painter, QRectF(0, 0, 2 * radius, 2 * radius), name, picture, letterScale);
    return pixmap;
}

AvatarPictures::AvatarPictures(api::ApiClient& api, QObject* parent)
    : QObject(parent)
    , m_api(api)
{
}

QImage AvatarPictures::picture(const QString& url)
{
    if (url.isEmpty())
        return {};
    const auto known = m_pictures.constFind(url);
    if (known != m_pictures.constEnd())
        return *known;
    // Remembered at once, so that a picture is asked for once; only a web address: anything else could
    // read a local file.
    m_pictures.insert(url, QImage());
    if (!isWebAddress(QUrl(url)))
        return {};
    continueOn(
        this, m_api.download(url),
        [this, url](const QByteArray& bytes) {
            // Bytes that don't decode give a null image; the signal still goes out and the initial
            // stays.
            m_pictures.insert(url, QImage::fromData(bytes));
            emit arrived(url);
        },
        // Without its picture the avatar keeps the initial.
        [](std::exception_ptr) {});
    return {};
}

PersonAvatar::PersonAvatar(int radius, AvatarPictures* pictures, QWidget* parent)
    : QWidget(parent)
    , m_pictures(pictures)
{
    setFixedSize(2 * radius, 2 * radius);
    if (m_pictures) {
        connect(m_pictures, &AvatarPictures::arrived, this, [this](const QString& url) {
            if (url == m_url)
                update();
        });
    }
}

// Starts no download itself: the repaint asks for the picture.
void PersonAvatar::setPerson(const QString& name, const QString& pictureUrl)
{
    m_name = name;
    m_initial = avatarInitial(name);
    m_url = pictureUrl;
    update();
}

void PersonAvatar::setLetterScale(qreal letterScale)
{
    m_letterScale = letterScale;
    update();
}

void PersonAvatar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintAvatar(painter, QRectF(rect()), m_name, m_pictures ? m_pictures->picture(m_url) : QImage(),
                m_letterScale);
}

} // namespace tavrik::ui
