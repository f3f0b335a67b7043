#pragma once

#include "core/providers/provider.h"
#include "data/db/gen/tables.h"

#include <QFuture>
#include <QObject>

#include <functional>
#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The tag manager's actions: every live tag, and creating, renaming and deleting them through the
// write path. Blank names and unchanged names write nothing.
class ManageTagsController final : public QObject {
    Q_OBJECT
public:
    struct Services {
        StreamProvider<std::vector<db::Tag>>* tags = nullptr;
        std::function<QFuture<void>(const QString& name)> createTag;
        std::function<QFuture<void>(const db::Tag& tag, const QString& name)> renameTag;
        std::function<QFuture<void>(const db::Tag& tag)> deleteTag;
    };
    static Services servicesOf(AppServices& appServices);

    explicit ManageTagsController(Services services, QObject* parent = nullptr);

    // The live tags in the store's order; empty while loading.
    std::vector<db::Tag> tags() const;

    void create(const std::optional<QString>& name);
    void rename(const db::Tag& tag, const std::optional<QString>& name);
    void remove(const db::Tag& tag);

signals:
    void changed();

private:
    Services m_services;
};

} // namespace tavrik::ui
