#include "features/sharing/public_link_dialog.h"

#include <QFuture>

namespace tavrik::ui {

QFuture<void> showPublicLinkDialog(QWidget*, Providers&, const QString&, const QString&, const QString&)
{
    return QtFuture::makeReadyFuture();
}

} // namespace tavrik::ui
