#include "core/direction/text_direction.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextLayout>

namespace tavrik::ui {

namespace {

bool inRange(char16_t unit, char16_t first, char16_t last)
{
    return unit >= first && unit <= last;
}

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
    return Qt::LeftToRight;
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
    setLayoutDirection(directionOf(text));
    refresh();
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
    if (m_maxLines > 0)
        refresh();
}

void BidiText::refresh()
{
    if (m_maxLines <= 0 || width() <= 0) {
        QLabel::setText(m_fullText);
        return;
    }
    const QFontMetrics metrics(font());
    QTextLayout layout(m_fullText, font());
    QTextOption option;
    option.setTextDirection(layoutDirection());
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QString shown;
    for (int line = 0; line < m_maxLines; ++line) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(width());
        const QString part = m_fullText.mid(textLine.textStart(), textLine.textLength());
        const bool last =
            line == m_maxLines - 1 && textLine.textStart() + textLine.textLength() < m_fullText.size();
        if (last)
            shown += metrics.elidedText(m_fullText.mid(textLine.textStart()), Qt::ElideRight, width());
        else
            shown += part;
    }
    layout.endLayout();
    QLabel::setText(shown);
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
    apply(field, field->toPlainText());
    connect(field, &QPlainTextEdit::textChanged, this, [this, field] { apply(field, field->toPlainText()); });
}

void AutoDirection::apply(QWidget* field, const QString& text)
{
    const Qt::LayoutDirection direction = directionOf(text);
    if (field->layoutDirection() != direction || !field->testAttribute(Qt::WA_SetLayoutDirection))
        field->setLayoutDirection(direction);
}

} // namespace tavrik::ui
