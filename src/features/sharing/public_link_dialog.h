#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// Publishes one task, note or list ("task", "note" or "list") as a read-only web page, or withdraws it.
// Modal over the context's window; completes when it closes.
QFuture<void> showPublicLinkDialog(QWidget* context, Providers& providers, const QString& id,
                                   const QString& kind, const QString& title);

} // namespace tavrik::ui
