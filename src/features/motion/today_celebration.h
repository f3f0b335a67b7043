#pragma once

#include "features/motion/completed_lists.h"
#include "features/motion/confetti_burst.h"
#include "features/motion/today_snapshot.h"
#include "platform/shared_value.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Wraps a window's content and sets off confetti over it when the last open task of a list's day is
// ticked, at most once every 8 seconds per list, unless the "celebrations" setting is off. The main
// window also shows a message card; other windows show the confetti only.
class TodayCelebration final : public QWidget {
    Q_OBJECT
public:
    // Whether the tasks' day states are read at once or when follow() is first called: the main window
    // lets its first rows be read before a whole read of a large store.
    enum class Following { now, whenAsked };

    TodayCelebration(AppServices& appServices, QWidget* content, bool withMessages, QWidget* parent = nullptr,
                     Following following = Following::now);
    ~TodayCelebration() override;

    void follow();

    QWidget* content() const { return m_content; }
    // The running burst; none while quiet.
    ConfettiBurst* burst() const { return m_burst; }
    int burstNumber() const { return m_burstNumber; }
    const QString& message() const { return m_message; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onTasksChanged();
    void check(const TodaySnapshot& current, const QDateTime& now);
    void celebrate(const QStringList& listIds);
    QString messageFor(const QString& listId);
    void showBurst();
    void onBurstDone(int burstNumber);

    AppServices& m_appServices;
    QWidget* m_content;
    bool m_withMessages;
    // The snapshot before the current one and the time it was taken at; none until the first, which
    // never celebrates. Kept whole rather than digested, so that a start over many tasks does no work
    // here until a task changes.
    SharedValue<TodaySnapshot> m_previous;
    QDateTime m_previousNow;
    QHash<QString, QDateTime> m_lastCelebrated;
    int m_burstNumber = 0;
    bool m_following = false;
    QString m_message;
    QPointer<ConfettiBurst> m_burst;
};

} // namespace tavrik::ui
