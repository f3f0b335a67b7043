#pragma once

#include <QFrame>

#include <functional>

class QLabel;
class QToolButton;

namespace tavrik::ui {

// A copyable snippet: selectable monospace text of the given pixel size, always left to right, with a
// copy button at its end.
class CodeBox final : public QFrame {
    Q_OBJECT
public:
    CodeBox(int pixelSize, QWidget* parent);

    void setCode(const QString& code);
    QString code() const;
    void setCopyTooltip(const QString& tooltip);
    QToolButton* copyButton() const { return m_copy; }
    QLabel* codeLabel() const { return m_code; }

signals:
    // The snippet went to the clipboard.
    void copied();

private:
    QLabel* m_code;
    QToolButton* m_copy;
};

} // namespace tavrik::ui
