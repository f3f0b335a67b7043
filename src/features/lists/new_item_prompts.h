#pragma once

#include <QFuture>

#include <functional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Opens a list or a note by kind ("list" or "note") and id, in a pane or on a page of its own.
using OpenDetail = std::function<void(const QString& kind, const QString& id)>;

// Ask for a name, create the list or note through the write path, then open it while the asking page is
// still shown. A dismissed prompt or a blank name creates nothing; a failed write opens nothing.
QFuture<void> openNewList(QWidget* parent, AppServices& appServices, OpenDetail openDetail);
QFuture<void> openNewNote(QWidget* parent, AppServices& appServices, OpenDetail openDetail);

} // namespace tavrik::ui
