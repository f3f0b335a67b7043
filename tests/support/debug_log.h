/*
 * Captures Qt messages of every level by replacing the process-wide message handler for an
 * object's lifetime. Captured lines are not passed on to the previous handler. Keep one object
 * alive at a time, since a single static pointer names the receiver.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tavrik::test {

// Collects the debug lines written while it lives, so a test can check what background work reported.
class DebugLog {
public:
    DebugLog()
    {
        s_current = this;
        // The handler is a plain function pointer, so the lambda cannot capture this and goes
        // through s_current.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (s_current)
                s_current->m_lines << message;
        });
    }
    ~DebugLog()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    const QStringList& lines() const { return m_lines; }
    QStringList linesStartingWith(const QString& prefix) const
    {
        QStringList found;
        for (const QString& line : m_lines) {
            if (line.startsWith(prefix))
                found << line;
        }
        return found;
    }

private:
    static inline DebugLog* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_lines;
};

} // namespace tavrik::test
