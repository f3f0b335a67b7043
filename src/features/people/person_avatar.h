#pragma once

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// Draws a person as a circle in the accent tint with the name's initial, the picture over it when there
// is one. The initial's size is that share of the radius.
void paintAvatar(QPainter& painter, const QRectF& circle, const QString& name, const QImage& picture,
                 qreal letterScale = 0.9);
// The same drawn once, for an item's icon.
QPixmap avatarPixmap(const QString& name, const QImage& picture, int radius, qreal devicePixelRatio,
                     qreal letterScale = 0.9);

// The people's pictures of this window, fetched once per address and kept while the window lives.
class AvatarPictures final : public QObject {
    Q_OBJECT
public:
    explicit AvatarPictures(api::ApiClient& api, QObject* parent = nullptr);

    // The picture at the address, or a null image while it is fetched or when there is none; only web
    // addresses are fetched.
    QImage picture(const QString& url);

signals:
    void arrived(const QString& url);

private:
    api::ApiClient& m_api;
    QHash<QString, QImage> m_pictures;
};

// One person's avatar of a given radius.
class PersonAvatar final : public QWidget {
    Q_OBJECT
public:
    PersonAvatar(int radius, AvatarPictures* pictures, QWidget* parent = nullptr);

    void setPerson(const QString& name, const QString& pictureUrl);
    void setLetterScale(qreal letterScale);
    const QString& initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AvatarPictures* m_pictures;
    QString m_name;
    QString m_initial;
    QString m_url;
    qreal m_letterScale = 0.9;
};

} // namespace tavrik::ui
