#pragma once

#include <QFuture>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace tavrik::ui {

class ProgressCircle;

// The desktop's pull-to-refresh: a bar button that runs a sync and turns a busy circle in its
// place until that sync has ended.
class RefreshButton final : public QWidget {
    Q_OBJECT
public:
    using Run = std::function<QFuture<void>()>;

    // A section bar's button, or the given one, drawn as the bar around it draws its own.
    RefreshButton(const QString& label, Run run, QWidget* parent = nullptr,
                  QAbstractButton* button = nullptr);

    void setLabel(const QString& label);
    // Runs a sync; the circle turns until the first of overlapping runs ends.
    void refresh();
    bool isBusy() const { return m_busy; }
    QAbstractButton* button() const { return m_button; }

private:
    void setBusy(bool busy);

    Run m_run;
    QAbstractButton* m_button;
    ProgressCircle* m_circle;
    bool m_busy = false;
};

} // namespace tavrik::ui
