#pragma once

#include "features/task_editor/editor_providers.h"

#include <QWidget>

class QLabel;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class Localization;

// The checklist progress of one task or project task as "done/total"; hidden, taking no space, while
// the parent has no live items.
class SubTaskChip final : public QWidget {
    Q_OBJECT
public:
    SubTaskChip(AppServices& appServices, const QString& parentId, QWidget* parent = nullptr);
    SubTaskChip(EditorProviders& editorProviders, Localization& localization, const QString& parentId,
                QWidget* parent = nullptr);

    QString text() const;
    bool isComplete() const { return m_complete; }

private:
    void refresh();

    EditorProviders& m_providers;
    Localization& m_localization;
    QString m_parentId;
    QLabel* m_icon;
    QLabel* m_text;
    bool m_complete = false;
};

} // namespace tavrik::ui
