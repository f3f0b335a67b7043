#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavrik::ui {

// For start-up measurements: once the watched window has painted its first frame, prints the wall
// clock time (nanoseconds since the epoch) and the resident memory, then ends the application.
class FirstFrameReporter final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* environmentVariable = "TAVRIK_REPORT_FIRST_FRAME";

    // report runs once, after the first frame; by default it prints and ends the application.
    explicit FirstFrameReporter(QWidget* watched, std::function<void()> report = {});

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_report;
    bool m_reported = false;
};

} // namespace tavrik::ui
