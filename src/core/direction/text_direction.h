#pragma once

#include <QLabel>
#include <QObject>
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace tavrik::ui {

// Right to left exactly when a right-to-left letter comes before the first left-to-right letter;
// digits, spaces, punctuation and symbols are skipped. Taken by 16-bit code units.
Qt::LayoutDirection directionOf(const QString& text);

// A read-only text shown in the direction of its own content, as plain text whatever it holds.
class BidiText final : public QLabel {
    Q_OBJECT
public:
    explicit BidiText(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    // Zero: no limit. Lines past the limit are cut with an ellipsis on the last one shown.
    void setMaxLines(int lines);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    QString m_fullText;
    int m_maxLines = 0;
};

// Keeps an input field laid out in the direction of its current text, following every keystroke.
class AutoDirection final : public QObject {
    Q_OBJECT
public:
    explicit AutoDirection(QLineEdit* field);
    explicit AutoDirection(QPlainTextEdit* field);

private:
    void apply(QWidget* field, const QString& text);
};

} // namespace tavrik::ui
