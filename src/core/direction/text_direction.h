#pragma once

#include <QLabel>
#include <QObject>
#include <QString>
#include <QTextOption>

class QLineEdit;
class QPlainTextEdit;
class QTextDocument;

namespace tavrik::ui {

// Right to left exactly when a right-to-left letter comes before the first left-to-right letter;
// digits, spaces, punctuation and symbols are skipped. Taken by 16-bit code units.
Qt::LayoutDirection directionOf(const QString& text);

// Lays a plain text document out in the direction, its lines starting at that direction's side: a plain
// text layout puts its lines at the side its alignment names, whatever their direction.
void setPlainTextDirection(QTextDocument& document, Qt::LayoutDirection direction);

// Options for drawing one line of text in its own direction. Leading and trailing are read in that
// direction, so by default the text starts at the side where its direction begins.
QTextOption ownDirectionTextOption(const QString& text,
                                   Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter);

// A read-only text shown in the direction of its own content, as plain text whatever it holds. It starts
// at the side where that direction begins, whatever the interface's direction: an English title stands
// at the left in the Arabic interface.
class BidiText final : public QLabel {
    Q_OBJECT
public:
    explicit BidiText(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    // Zero: no limit. Lines past the limit are cut with an ellipsis on the last one shown.
    void setMaxLines(int lines);
    // Leading and trailing as the text's own direction reads them.
    void setAlignment(Qt::Alignment alignment);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void applyAlignment();

    QString m_fullText;
    int m_maxLines = 0;
    Qt::Alignment m_alignment = Qt::AlignLeading | Qt::AlignVCenter;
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
