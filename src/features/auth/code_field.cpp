/*
 * A line edit for a short code that paints its own hint while empty. Text changes drive align(),
 * which switches the alignment, and paintEvent adds the hint on top of the normal field.
 */
#include "features/auth/code_field.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace tavrik::ui {

namespace {

constexpr int hintPixelSize = 16;

} // namespace

CodeField::CodeField(QWidget* parent)
    : QLineEdit(parent)
{
    setMaxLength(6);
    // Only a suggestion to on-screen keyboards; it does not reject other characters.
    setInputMethodHints(Qt::ImhDigitsOnly);
    QFont codeFont = font();
    codeFont.setPixelSize(22);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 8);
    setFont(codeFont);
    connect(this, &QLineEdit::textChanged, this, &CodeField::align);
    // No textChanged has fired yet, so the empty field is aligned by hand.
    align();
}

void CodeField::setHint(const QString& hint)
{
    if (hint == m_hint)
        return;
    m_hint = hint;
    // The hint is only painted, so assistive tools get it as the accessible name.
    setAccessibleName(hint);
    update();
}

void CodeField::align()
{
    // The caret waits at the start beside the hint, and the code is centred once typing begins.
    setAlignment(text().isEmpty() ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
}

void CodeField::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || m_hint.isEmpty())
        return;
    QStyleOptionFrame option;
    initStyleOption(&option);
    QRect area = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const QMargins margins = textMargins();
    // Together with the 6 added below, the hint starts 10 pixels inside the contents.
    area = area.marginsRemoved(margins).adjusted(4, 0, -4, 0);
    QPainter painter(this);
    QFont hintFont = font();
    // Undoes the wide spacing meant for the digits, which the copied font carries over.
    hintFont.setLetterSpacing(QFont::AbsoluteSpacing, 0);
    hintFont.setPixelSize(hintPixelSize);
    painter.setFont(hintFont);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    // Beyond the caret, so the two never overlap.
    area.setLeft(area.left() + 6);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(hintFont).elidedText(m_hint, Qt::ElideRight, area.width()));
}

} // namespace tavrik::ui
