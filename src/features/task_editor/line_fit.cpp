/*
 * Fits a text field's height to its wrapped text by laying out each paragraph again off screen and
 * counting the lines. A helper object attached to the field repeats this on text changes and on
 * resize, font and style events. The count is clamped to the given limits before it becomes a
 * fixed height.
 */
#include "features/task_editor/line_fit.h"

#include <QEvent>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>

namespace tavrik::ui {

namespace {

// The lines the field's text takes at the field's present width.
int wrappedLineCount(const QPlainTextEdit& field)
{
    const QTextDocument& document = *field.document();
    // The document keeps its margin on both sides of the text, so it comes off twice.
    const qreal width = field.viewport()->width() - 2 * document.documentMargin();
    if (width <= 0)
        return 1;
    QTextOption option = document.defaultTextOption();
    // The field's wrap mode is set apart from the document's option, so a field that does not wrap
    // has to be carried over here.
    if (field.lineWrapMode() == QPlainTextEdit::NoWrap)
        option.setWrapMode(QTextOption::NoWrap);
    int lines = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout layout(block.text(), field.font());
        layout.setTextOption(option);
        layout.beginLayout();
        // An empty paragraph still yields one line, so blank lines count. Each line needs its
        // width before the next is created, as the width decides where the next one starts.
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
    }
    return std::max(lines, 1);
}

// The text's own layout reports a new height only when its count of paragraphs changes, not when a
// paragraph wraps onto another line: the lines are counted here.
class LineFit final : public QObject {
public:
    LineFit(QPlainTextEdit* field, int least, int most)
        : QObject(field)
        , m_field(field)
        , m_least(least)
        , m_most(most)
    {
        // The field is also this object's parent, so the filter and the connection last as long as
        // the field does.
        field->installEventFilter(this);
        connect(field, &QPlainTextEdit::textChanged, this, &LineFit::fit);
        fit();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        // Setting the height in fit sends another Resize here. Once the line count stays the same,
        // so does the height, and Qt sends no further one.
        if (watched == m_field &&
            (type == QEvent::Resize || type == QEvent::FontChange || type == QEvent::StyleChange))
            fit();
        return false;
    }

private:
    void fit()
    {
        // With limits of 2 and 6, an empty field is 2 lines tall and a text of 9 lines gets 6.
        const int lines = std::clamp(wrappedLineCount(*m_field), m_least, m_most);
        const QMargins margins = m_field->contentsMargins();
        // For 3 lines of 16 pixels, a document margin of 4 and contents margins of 1 above and
        // below, the height is 48 + 8 + 2 + 4 = 62.
        m_field->setFixedHeight(lines * m_field->fontMetrics().lineSpacing() +
                                2 * int(m_field->document()->documentMargin()) + margins.top() +
                                margins.bottom() + 4);
    }

    QPlainTextEdit* m_field;
    int m_least;
    int m_most;
};

} // namespace

void fitToLines(QPlainTextEdit* field, int least, int most)
{
    new LineFit(field, least, most);
}

} // namespace tavrik::ui
