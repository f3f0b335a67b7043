#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

namespace tavrik::ui {

class BarButton;
class ProgressCircle;

// The desktop's pull-to-refresh: a section bar button that runs a sync and turns a busy circle in its
// place until that sync has ended.
class RefreshButton final : public QWidget {
    Q_OBJECT
public:
    using Run = std::function<QFuture<void>()>;

    RefreshButton(const QString& label, Run run, QWidget* parent = nullptr);

    void setLabel(const QString& label);
    // Runs a sync; the circle turns until the first of overlapping runs ends.
    void refresh();
    bool isBusy() const { return m_busy; }
    BarButton* button() const { return m_button; }

private:
    void setBusy(bool busy);

    Run m_run;
    BarButton* m_button;
    ProgressCircle* m_circle;
    bool m_busy = false;
};

} // namespace tavrik::ui
