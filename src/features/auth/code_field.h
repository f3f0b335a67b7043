#pragma once

#include <QLineEdit>

namespace tavrik::ui {

// The six-digit code field: large, spaced digits in the centre. A centred line edit hides its hint
// while it has the focus, and this field has the focus whenever it is shown, so it draws the hint
// itself at the start of the field and centres only what is typed.
class CodeField final : public QLineEdit {
    Q_OBJECT
public:
    explicit CodeField(QWidget* parent = nullptr);

    const QString& hint() const { return m_hint; }
    void setHint(const QString& hint);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void align();

    QString m_hint;
};

} // namespace tavrik::ui
