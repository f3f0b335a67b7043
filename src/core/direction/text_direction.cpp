/*
 * Decides a text's direction from its first strong letter and lays out labels, documents and input
 * fields by it. The label class keeps the full text apart from what it shows, and cuts the shown
 * lines from it again when the text, the limit or the width changes. The input field helper
 * repeats the decision at each text change and passes the result to the widget and, for multi-line
 * fields, to its document.
 */
#include "core/direction/text_direction.h"

#include "core/text/display_cut.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>

namespace tavrik::ui {

namespace {

bool inRange(char16_t unit, char16_t first, char16_t last)
{
    return unit >= first && unit <= last;
}

// The range from 0x2C00 to 0xFB1C takes in the surrogates, so a character stored as two units
// counts as left to right: U+1F600 begins with 0xD83D, and Arabic text after it does not change
// the answer.
bool isLeftToRightLetter(char16_t u)
{
    return inRange(u, u'A', u'Z') || inRange(u, u'a', u'z') || inRange(u, 0x00C0, 0x00D6) ||
           inRange(u, 0x00D8, 0x00F6) || inRange(u, 0x00F8, 0x02B8) || inRange(u, 0x0300, 0x0590) ||
           inRange(u, 0x0800, 0x1FFF) || inRange(u, 0x2C00, 0xFB1C) || inRange(u, 0xFDFE, 0xFE6F) ||
           inRange(u, 0xFEFD, 0xFFFF);
}

bool isRightToLeftLetter(char16_t u)
{
    return inRange(u, 0x0591, 0x07FF) || inRange(u, 0xFB1D, 0xFDFD) || inRange(u, 0xFE70, 0xFEFC);
}

} // namespace

Qt::LayoutDirection directionOf(const QString& text)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (isLeftToRightLetter(unit))
            return Qt::LeftToRight;
        if (isRightToLeftLetter(unit))
            return Qt::RightToLeft;
    }
    // Reached when no unit is a letter of either kind, as in "12:30" or an empty text.
    return Qt::LeftToRight;
}

void setPlainTextDirection(QTextDocument& document, Qt::LayoutDirection direction)
{
    QTextOption option = document.defaultTextOption();
    const Qt::Alignment side = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment alignment = (option.alignment() & Qt::AlignVertical_Mask) | side | Qt::AlignAbsolute;
    // Setting the option lays the whole document out again, and this runs at each text change of a
    // followed field, so an equal option is left alone.
    if (option.textDirection() == direction && option.alignment() == alignment)
        return;
    option.setTextDirection(direction);
    option.setAlignment(alignment);
    document.setDefaultTextOption(option);
}

QTextOption ownDirectionTextOption(const QString& text, Qt::Alignment alignment)
{
    const Qt::LayoutDirection direction = directionOf(text);
    QTextOption option(QStyle::visualAlignment(direction, alignment));
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::NoWrap);
    return option;
}

BidiText::BidiText(const QString& text, QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
}

void BidiText::setText(const QString& text)
{
    m_fullText = text;
    // The direction goes first, since both the alignment and the line cutting read it back from
    // the label.
    setLayoutDirection(directionOf(text));
    applyAlignment();
    refresh();
}

void BidiText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    applyAlignment();
}

// Made absolute by the first strong letter, which can differ from the direction Qt itself would read in
// the text (an emoji first, say).
void BidiText::applyAlignment()
{
    // The base's setter is called so that m_alignment keeps the caller's leading or trailing for
    // the next text.
    QLabel::setAlignment(QStyle::visualAlignment(layoutDirection(), m_alignment));
}

void BidiText::setMaxLines(int lines)
{
    m_maxLines = lines;
    setWordWrap(lines != 1);
    refresh();
}

void BidiText::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Without a limit the label holds the full text and wraps it itself, so a new width needs no
    // new cut.
    if (m_maxLines > 0)
        refresh();
}

// The lines the text wraps to at the label's width, its own line breaks kept, cut to the limit with an
// ellipsis on the last: each line shown fits, so the label never wraps them again.
void BidiText::refresh()
{
    const int width = contentsRect().width();
    // A label with no width yet shows the full text; the resize that gives it one does the
    // cutting.
    if (m_maxLines <= 0 || width <= 0) {
        QLabel::setText(m_fullText);
        return;
    }
    QString text = cutForDisplay(m_fullText, width, m_maxLines);
    // QTextLayout breaks a line at the line separator, not at a newline character.
    text.replace(u'\n', QChar::LineSeparator);
    const QFontMetrics metrics(font());
    QTextLayout layout(text, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With a limit of 3, two lines are taken as they wrap; the third takes all the remaining
        // text, its breaks turned to spaces, and is elided to the width.
        if (lines.size() == m_maxLines - 1) {
            QString rest = text.mid(line.textStart());
            rest.replace(QChar::LineSeparator, u' ');
            lines << metrics.elidedText(rest.trimmed(), Qt::ElideRight, width);
            break;
        }
        QString part = text.mid(line.textStart(), line.textLength());
        part.remove(QChar::LineSeparator);
        lines << part;
    }
    layout.endLayout();
    // The base's setter again: this class's own would store the cut text as the full one and call
    // refresh without end.
    QLabel::setText(lines.join(u'\n'));
}

AutoDirection::AutoDirection(QLineEdit* field)
    : QObject(field)
{
    apply(field, field->text());
    connect(field, &QLineEdit::textChanged, this, [this, field](const QString& text) { apply(field, text); });
}

AutoDirection::AutoDirection(QPlainTextEdit* field)
    : QObject(field)
{
    const auto follow = [this, field] {
        apply(field, field->toPlainText());
        // Runs after apply, because the document takes the direction the field has just been
        // given.
        setPlainTextDirection(*field->document(), field->layoutDirection());
    };
    follow();
    connect(field, &QPlainTextEdit::textChanged, this, follow);
}

void AutoDirection::apply(QWidget* field, const QString& text)
{
    const Qt::LayoutDirection direction = directionOf(text);
    // A field may have the right direction only by inheriting it; it is still set explicitly, or a
    // later change of the parent's direction would turn the field too.
    if (field->layoutDirection() != direction || !field->testAttribute(Qt::WA_SetLayoutDirection))
        field->setLayoutDirection(direction);
}

} // namespace tavrik::ui
