/*
 * Shows one image in a frameless black dialog with a close button floating above it. The image
 * sits in the layout, but the button does not, so resizeEvent places it by hand at every change of
 * size. openAttachmentImage makes the dialog modal and full screen, and closing deletes it.
 */
#include "features/attachments/attachment_image_viewer.h"

#include "core/app_services.h"
#include "features/media/media_icons.h"
#include "features/media/media_image.h"

#include <QGuiApplication>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int closeInset = 8;

} // namespace

AttachmentImageViewer::AttachmentImageViewer(AppServices& appServices, const QString& mediaId,
                                             QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint)
    , m_close(new QToolButton(this))
{
    setObjectName(QStringLiteral("attachmentImageViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // The image gets the usable height of the parent's screen, or of the primary screen without a
    // parent; 800 stands in when there is no screen at all.
    const QScreen* screen = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
    const int height = screen ? screen->availableGeometry().height() : 800;
    column->addWidget(new MediaImage(appServices, mediaId, height, this), 0, Qt::AlignCenter);
    const QString closeText = appServices.localizationProvider.read().l10n().close();
    m_close->setIcon(makeMediaIcon(MediaIcon::close, Qt::white, 24));
    m_close->setIconSize(QSize(24, 24));
    m_close->setAutoRaise(true);
    m_close->setToolTip(closeText);
    m_close->setAccessibleName(closeText);
    m_close->raise();
    // Rejecting the dialog also deletes it, because of WA_DeleteOnClose.
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
}

void AttachmentImageViewer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize button = m_close->sizeHint();
    // In a window 1920 pixels wide, a button 32 wide stands at 1920 - 8 - 32 = 1880; in a
    // right-to-left layout it stands at 8.
    const int x = layoutDirection() == Qt::RightToLeft ? closeInset : width() - closeInset - button.width();
    m_close->setGeometry(QRect(QPoint(x, closeInset), button));
    m_close->raise();
}

AttachmentImageViewer* openAttachmentImage(AppServices& appServices, const QString& mediaId,
                                           QWidget* anyWidget)
{
    auto* viewer = new AttachmentImageViewer(appServices, mediaId, anyWidget ? anyWidget->window() : nullptr);
    // Modality takes effect when a window is shown, so it is set first. The pointer returned below
    // is good only until the viewer closes.
    viewer->setModal(true);
    viewer->showFullScreen();
    return viewer;
}

} // namespace tavrik::ui
