#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace tavrik::ui {

// A copyable snippet: selectable monospace text, always left to right, with a copy button at its end.
class CodeBox final : public QFrame {
    Q_OBJECT
public:
    explicit CodeBox(QWidget* parent = nullptr);

    void setCode(const QString& code);
    QString code() const;
    void setCopyTooltip(const QString& tooltip);
    QToolButton* copyButton() const { return m_copy; }

signals:
    // The snippet went to the clipboard.
    void copied();

private:
    QLabel* m_code;
    QToolButton* m_copy;
};

} // namespace tavrik::ui
