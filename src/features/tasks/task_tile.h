#pragma once

#include "features/media/play_button_look.h"
#include "features/tasks/task_row_layout.h"

#include <QStyledItemDelegate>

#include <functional>

namespace tavrik::ui {

struct TaskRowPlace;

// What the list's pointer is doing to its rows right now; the rows paint it.
struct TaskRowMotion {
    QString swipingId;
    int swipeOffset = 0; // in screen pixels, positive to the right
    QString draggingId;
    int dropRow = -1; // the row an acceptable drag hovers over
};

// Paints each task of a list as one row: colour bar and drag handle, check box, title and badges,
// checklist progress, play button, priority flag and more button. Rows are painted, not built as
// widgets, so a list of thousands of tasks stays quick.
class TaskTile final : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit TaskTile(const TaskRowMotion& motion, QObject* parent = nullptr);

    void setPlayButton(std::function<PlayButtonLook(const QString& mediaId)> lookOf)
    {
        m_playButton = std::move(lookOf);
    }
    // The last item's height: the footer's, else an empty drop row of 40.
    void setLastItemHeight(int height, bool isFooter);
    // Rows are as wide as the list's viewport; their height follows from the wrapped title and badges.
    void setRowWidth(int width) { m_rowWidth = width; }
    int rowWidth() const { return m_rowWidth; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // The row's height guessed from its title's length and whether it carries badges, without laying the
    // row out: every row of a long list has one before it is measured.
    // place is none for a row still to come and for the last item.
    int estimatedHeight(const QFont& font, Qt::LayoutDirection direction, const TaskRowPlace* place,
                        bool lastItem) const;

    TaskRowGeometry geometry(const QStyleOptionViewItem& option, const TaskRowInfo& info) const;
    // The row's own parts, without the list's divider, selection or gestures: for views that show
    // tasks among other rows.
    void paintRow(QPainter& painter, const TaskRowGeometry& g, const TaskRowInfo& info,
                  const QStyleOptionViewItem& option) const;

private:
    void paintGroupHeader(QPainter& painter, const TaskRowGeometry& g, const TaskRowInfo& info,
                          const QStyleOptionViewItem& option) const;
    void paintGroupToggle(QPainter& painter, const TaskRowGeometry& g, const TodayGroupHead& group,
                          const QStyleOptionViewItem& option) const;
    void paintSwipeBackground(QPainter& painter, const QRect& row, const Qt::LayoutDirection direction) const;
    // A row still to come: as high as a task of one line, its check box and title shown as faint shapes.
    TaskRowGeometry toComeGeometry(const QStyleOptionViewItem& option) const;
    // As high as a task of one line, the divider under it included.
    int oneLineHeight(const QStyleOptionViewItem& option) const;
    void paintRowToCome(QPainter& painter, const QStyleOptionViewItem& option) const;

    const TaskRowMotion& m_motion;
    std::function<PlayButtonLook(const QString&)> m_playButton = [](const QString&) {
        return PlayButtonLook{};
    };
    int m_rowWidth = 360;
    int m_lastItemHeight = 40;
    bool m_hasFooter = false;
    // What a row of one line measures at the font and width it was laid out for: a long list estimates
    // thousands of rows at once.
    struct OneLine {
        QFont font;
        int width = -1;
        int height = 0;
        int titleWidth = 0;
        int lineSpacing = 0;
        // From the row's top: where the title begins and where the colour bar ends.
        int titleTop = 0;
        int barBottom = 0;
        // How wide a sample of words is, for an average character.
        int sampleAdvance = 0;
        int badgeLine = 0;
    };
    mutable OneLine m_oneLine;
};

} // namespace tavrik::ui
