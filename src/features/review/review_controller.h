#pragma once

#include "features/review/review_data.h"

#include <QObject>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The review without widgets: computes the figures anew on every change of what they are read from and
// keeps the latest answer. An answer that a newer change has overtaken is not shown.
class ReviewController final : public QObject {
    Q_OBJECT
public:
    explicit ReviewController(AppServices& appServices, QObject* parent = nullptr);

    enum class State { loading, error, data };
    State state() const { return m_state; }
    const std::optional<ReviewData>& data() const { return m_data; }
    const QString& error() const { return m_error; }

    // A tick that the store refuses, the task being shared with the user to view only, is told.
    QFuture<void> markDone(const db::Task& task);

signals:
    void changed();
    void told(const QString& message);

private:
    void recompute();

    AppServices& m_appServices;
    State m_state = State::loading;
    std::optional<ReviewData> m_data;
    QString m_error;
    bool m_computing = false;
    bool m_again = false;
};

} // namespace tavrik::ui
