#pragma once

#include "features/shared/icons.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class QLabel;

namespace tavrik::ui {

// A small square button of a pane's header bar; without an action it looks disabled and ignores taps,
// but still shows its tooltip.
class BarButton final : public QAbstractButton {
    Q_OBJECT
public:
    BarButton(Icon icon, const QString& label, std::function<void()> onTap = {}, bool active = false,
              QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);
    bool hasAction() const { return bool(m_onTap); }
    QColor iconColor() const;
    QSize sizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Icon m_icon;
    std::function<void()> m_onTap;
    bool m_active;
};

// The header bar of a pane: a title with an optional subtitle, then the bar's buttons.
class SectionBar final : public QWidget {
    Q_OBJECT
public:
    SectionBar(const QString& title, const QString& subtitle = {}, const QList<QWidget*>& actions = {},
               QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
};

// The search field under a section bar; reports the whole text after every change.
class SearchField final : public QLineEdit {
    Q_OBJECT
public:
    SearchField(std::function<void(const QString&)> onChanged, const QString& hint,
                QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tavrik::ui
