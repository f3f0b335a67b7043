#pragma once

#include <QPushButton>

#include <functional>

class QLabel;

namespace tavrik::ui {

class BidiText;

// One choice of the share screen: a leading icon and a label in the direction of its own text.
class ShareChoiceRow final : public QPushButton {
    Q_OBJECT
public:
    // The icon is drawn again in the given colour whenever the theme changes.
    using IconOf = std::function<QPixmap(const QColor& color, qreal devicePixelRatio)>;

    ShareChoiceRow(IconOf icon, const QString& label, QWidget* parent = nullptr);

    QString label() const;
    void setLabel(const QString& label);
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    IconOf m_iconOf;
    QLabel* m_icon;
    BidiText* m_label;
};

} // namespace tavrik::ui
