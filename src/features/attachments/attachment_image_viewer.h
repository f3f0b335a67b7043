#pragma once

#include <QDialog>

class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// An image attachment over the whole screen on black, with a white close button at the top end corner.
class AttachmentImageViewer final : public QDialog {
public:
    AttachmentImageViewer(AppServices& appServices, const QString& mediaId, QWidget* parent);

    QToolButton* closeButton() const { return m_close; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* m_close;
};

// Opens the viewer over the window of that widget; it deletes itself when closed.
AttachmentImageViewer* openAttachmentImage(AppServices& appServices, const QString& mediaId,
                                           QWidget* anyWidget);

} // namespace tavrik::ui
