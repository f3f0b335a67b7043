#pragma once

#include <QStackedWidget>

#include <functional>

namespace tavrik::ui {

// The page a view shows while it waits: a progress circle of that size, centred.
class BusyPage final : public QWidget {
    Q_OBJECT
public:
    explicit BusyPage(int circleSize, QWidget* parent = nullptr);
};

// How a screen shows a value that arrives later: a centred progress circle while it loads for the
// first time or again, the screen's own error view when it failed, else its data view. A refresh on
// request keeps the last data or error shown (call showLoading only for a first or a fresh load).
class AsyncView final : public QStackedWidget {
    Q_OBJECT
public:
    AsyncView(QWidget* dataView, QWidget* errorView, QWidget* parent = nullptr);

    enum class State { loading, error, data };
    State state() const { return m_state; }

    void showLoading();
    void showError();
    void showData();

private:
    State m_state = State::loading;
    QWidget* m_loading;
    QWidget* m_error;
    QWidget* m_data;
};

} // namespace tavrik::ui
