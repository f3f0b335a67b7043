#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace tavrik::ui {

// For start-up measurements: once the watched window has painted its first frame, prints the wall
// clock time (nanoseconds since the epoch) and the resident memory, then ends the application. With the
// variable set to "rows" the first frame is the first that shows the home screen's task rows, not an
// earlier one such as the page shown while the account syncs.
class FirstFrameReporter final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* environmentVariable = "TAVRIK_REPORT_FIRST_FRAME";

    // report runs once, after the first frame; by default it prints and ends the application. counts
    // tells whether the paint of a widget makes the first frame; by default every paint does.
    explicit FirstFrameReporter(QWidget* watched, std::function<void()> report = {},
                                std::function<bool(QWidget* painted)> counts = {});

    // Whether the variable asks for the first frame of the home screen's rows.
    static bool waitsForHomeRows();
    // A paint of task rows on the home screen, at least one of them.
    static bool showsHomeRows(QWidget* painted);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void()> m_report;
    std::function<bool(QWidget* painted)> m_counts;
    bool m_reported = false;
};

} // namespace tavrik::ui
