#pragma once

#include <QDialog>
#include <QPixmap>

class QGraphicsView;
class QToolButton;

namespace tavrik::ui {

// An image full screen on black, panned by dragging and zoomed with the wheel, with a close button
// at the top end corner.
class ImageViewer final : public QDialog {
    Q_OBJECT
public:
    ImageViewer(const QPixmap& image, const QString& closeLabel, QWidget* parent = nullptr);

    QToolButton* closeButton() const { return m_close; }
    QGraphicsView* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeCloseButton();

    QGraphicsView* m_view;
    QToolButton* m_close;
};

// Opens the viewer over the window of that widget; it deletes itself when closed.
ImageViewer* openImageViewer(QWidget* anyWidgetOfWindow, const QPixmap& image, const QString& closeLabel);

} // namespace tavrik::ui
