#pragma once

#include "core/providers/provider.h"
#include "data/db/gen/tables.h"

#include <QFuture>
#include <QHash>
#include <QWidget>

#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class Localization;
class SubTaskRow;

// The checklist of one task or project task: its items, each ticked or removed at once with a click,
// and a line that adds a new item on Enter. Every change is stored at once through the write path.
class SubTaskEditor final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        StreamProvider<std::vector<db::SubTask>>* items = nullptr;
        std::function<QFuture<void>(const QString& title)> create;
        std::function<QFuture<void>(const db::SubTask& item)> toggle;
        std::function<QFuture<void>(const db::SubTask& item)> remove;
    };
    static Services servicesOf(AppServices& appServices, const QString& parentId);

    SubTaskEditor(Services services, Localization& localization, QWidget* parent = nullptr);

    QLineEdit* addLine() const { return m_add; }
    // The titles shown, in order.
    QStringList shownTitles() const;
    SubTaskRow* row(int index) const;

private:
    void refresh();
    void submit();
    void retranslate();

    Services m_services;
    Localization& m_localization;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    QHash<QString, SubTaskRow*> m_byId;
    QLineEdit* m_add;
    bool m_submitting = false;
};

} // namespace tavrik::ui
