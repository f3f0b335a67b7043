#pragma once

#include <QPushButton>
#include <QScrollArea>

class QLabel;

namespace tavrik::ui {

// One entry of a task sheet: an icon, the title and, under it, an optional muted subtitle. Its
// accessible name is the title.
class SheetEntry final : public QPushButton {
    Q_OBJECT
public:
    SheetEntry(const QIcon& icon, const QString& title, const QString& subtitle = {},
               QWidget* parent = nullptr);

    void setEntry(const QIcon& icon, const QString& title, const QString& subtitle = {});
    void setTextColor(const QColor& color);
    QString title() const;
    QString subtitle() const;
    QSize sizeHint() const override;

private:
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
};

// The head of a task sheet: the title on at most two lines in its own direction over a muted
// subtitle, then a divider.
QWidget* sheetHead(const QString& title, const QString& subtitle, QWidget* parent);

// A scrolled column as tall as its content until the sheet caps it.
class SheetColumn final : public QScrollArea {
    Q_OBJECT
public:
    explicit SheetColumn(QWidget* parent = nullptr);
    QWidget* column() const { return widget(); }
    QSize sizeHint() const override;
};

} // namespace tavrik::ui
