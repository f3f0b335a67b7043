#pragma once

#include "data/db/gen/tables.h"

#include <QAbstractButton>

#include <functional>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace tavrik::ui {

class ListColorDot;

// The row over a project's meetings: its dot and name, the count and the button that shows or hides
// them. A click anywhere on the row runs the toggle too.
class MeetingGroupHeader final : public QAbstractButton {
    Q_OBJECT
public:
    explicit MeetingGroupHeader(std::function<void()> toggle, QWidget* parent = nullptr);

    // project: none for the group without a project, else the project as far as it is found.
    void setGroup(bool withoutProject, const std::optional<db::Project>& project, const QString& label,
                  const QString& count, bool open, const QString& expandTip);

    QString label() const;
    QToolButton* expandButton() const { return m_expand; }
    bool isOpen() const { return isChecked(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    // The open state comes from the owner's redraw, not from the click.
    void nextCheckState() override {}

private:
    void turnChevron(bool open);
    void showAngle(qreal angle);

    QWidget* m_folderOff;
    ListColorDot* m_dot;
    QLabel* m_label;
    QLabel* m_count;
    QToolButton* m_expand;
    QVariantAnimation* m_turn;
    qreal m_angle = 0;
    bool m_known = false;
};

} // namespace tavrik::ui
