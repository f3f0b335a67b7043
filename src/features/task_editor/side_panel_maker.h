#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Makes the view beside the task editor's form (the task's comments and activity), which a feature above
// the editor owns and so hands in; empty shows none.
using SidePanelMaker =
    std::function<QWidget*(AppServices& appServices, const QString& taskId, QWidget* parent)>;

} // namespace tavrik::ui
