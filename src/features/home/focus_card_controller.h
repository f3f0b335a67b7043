#pragma once

#include "core/providers/provider.h"
#include "data/db/gen/tables.h"

#include <QFuture>
#include <QMetaObject>
#include <QObject>

#include <functional>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The ongoing task of any space and what the focus card does with it, without widgets.
class FocusCardController final : public QObject {
    Q_OBJECT
public:
    explicit FocusCardController(AppServices& appServices, QObject* parent = nullptr);

    // None while the query loads or no task is ongoing.
    std::optional<db::Task> task() const;
    // "Main list" for a main list, else the list's name; none while the list is unknown.
    std::optional<QString> listLabel() const;

    // Completes or reopens the task. Completing offers an undo that reopens it, ongoing again.
    QFuture<void> toggle();
    QFuture<void> stop();

signals:
    void changed();
    void undoOffered(const QString& message, const std::function<void()>& undo);

private:
    void followList();

    AppServices& m_appServices;
    mutable StreamProvider<std::optional<db::Task>> m_focus;
    QString m_listId;
    QMetaObject::Connection m_listConnection;
};

} // namespace tavrik::ui
