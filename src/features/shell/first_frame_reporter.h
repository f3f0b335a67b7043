#pragma once

#include <QObject>

namespace tavrik::ui {

// For start-up measurements: once the watched window has painted its first frame, prints the wall
// clock time (nanoseconds since the epoch) and the resident memory, then ends the application.
class FirstFrameReporter final : public QObject {
    Q_OBJECT
public:
    static constexpr const char* environmentVariable = "TAVRIK_REPORT_FIRST_FRAME";

    explicit FirstFrameReporter(QObject* watched);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_reported = false;
};

} // namespace tavrik::ui
