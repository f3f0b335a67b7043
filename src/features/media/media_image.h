#pragma once

#include <QFutureWatcher>
#include <QPixmap>
#include <QWidget>

#include <optional>

class QLabel;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class ProgressCircle;

// An image media item shown from its local copy, downloaded once: nothing without the item or its
// address, a spinner while the copy is fetched, "Image unavailable" when it cannot be, else the image
// covering the width at the given height. A tap opens it full screen.
class MediaImage final : public QWidget {
    Q_OBJECT
public:
    enum class State { none, loading, failed, shown };

    MediaImage(AppServices& appServices, const QString& mediaId, int height, QWidget* parent = nullptr);

    State state() const { return m_state; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followItem();
    void startLookup();
    void setState(State state);

    AppServices& m_appServices;
    QString m_mediaId;
    int m_height;
    std::optional<QString> m_url;
    State m_state = State::none;
    QPixmap m_image;
    // Many views may wait for one lookup, and a future takes only one continuation.
    QFutureWatcher<std::optional<QString>> m_lookup;
    ProgressCircle* m_spinner;
    QLabel* m_unavailable;
};

} // namespace tavrik::ui
