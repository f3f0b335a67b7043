#include "features/shell/first_frame_reporter.h"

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

} // namespace

FirstFrameReporter::FirstFrameReporter(QObject* watched)
    : QObject(watched)
{
    watched->installEventFilter(this);
}

bool FirstFrameReporter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_reported) {
        m_reported = true;
        // The frame reaches the screen when the paint has returned.
        QTimer::singleShot(0, this, [] {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
            std::printf("first-frame-epoch-ns %lld\n%s\n", static_cast<long long>(nanoseconds),
                        residentMemoryLine().constData());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tavrik::ui
