#include "features/shell/first_frame_reporter.h"

#include "features/home/home_screen.h"
#include "features/tasks/task_list_model.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <cstdio>

namespace tavrik::ui {

namespace {

QByteArray residentMemoryLine()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.simplified();
    }
    return {};
}

void printAndExit()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    std::printf("first-frame-epoch-ns %lld\n%s\n", static_cast<long long>(nanoseconds),
                residentMemoryLine().constData());
    std::fflush(stdout);
    QCoreApplication::exit(0);
}

} // namespace

FirstFrameReporter::FirstFrameReporter(QWidget* watched, std::function<void()> report,
                                       std::function<bool(QWidget* painted)> counts)
    : QObject(watched)
    , m_window(watched)
    , m_report(report ? std::move(report) : printAndExit)
    , m_counts(std::move(counts))
{
    // Any widget of the window may be the one that paints: a page that covers the whole window (the
    // sign-in screen) leaves the window itself nothing to paint.
    QCoreApplication::instance()->installEventFilter(this);
}

bool FirstFrameReporter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_reported && watched->isWidgetType() && m_window &&
        static_cast<QWidget*>(watched)->window() == m_window &&
        (!m_counts || m_counts(static_cast<QWidget*>(watched)))) {
        m_reported = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // The frame reaches the screen when the paint has returned.
        QTimer::singleShot(0, this, [this] { m_report(); });
    }
    return QObject::eventFilter(watched, event);
}

bool FirstFrameReporter::waitsForHomeRows()
{
    return qgetenv(environmentVariable) == "rows";
}

bool FirstFrameReporter::showsHomeRows(QWidget* painted)
{
    // Task rows, full or compact, paint into the viewport of their view.
    const auto* view = qobject_cast<const QAbstractItemView*>(painted->parentWidget());
    const auto* rows =
        view && view->viewport() == painted ? qobject_cast<const TaskListModel*>(view->model()) : nullptr;
    if (!rows || rows->taskRowCount() == 0)
        return false;
    for (QWidget* above = view->parentWidget(); above; above = above->parentWidget()) {
        if (qobject_cast<HomeScreen*>(above))
            return true;
    }
    return false;
}

} // namespace tavrik::ui
