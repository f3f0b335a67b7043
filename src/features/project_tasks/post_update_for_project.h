#pragma once

#include <QFuture>
#include <QString>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Opens the update dialog of the stored project with that id, deleted or not; nothing when there is no
// such project or the context has gone meanwhile. Completes when the dialog has closed.
QFuture<void> postUpdateForProject(QWidget* context, AppServices& appServices, const QString& projectId,
                                   bool openProjectButton = true);

} // namespace tavrik::ui
