#pragma once

#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QStyle>

namespace tavrik::test {

// Where Qt paints a plain-text label's text: by the alignment the label holds, turned by the direction of
// the text itself, as QLabel does.
inline QRect paintedTextRect(const QLabel& label)
{
    const int margin = label.margin();
    const QRect box = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    const Qt::LayoutDirection textDirection =
        label.text().isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
    const Qt::Alignment alignment = QStyle::visualAlignment(textDirection, label.alignment());
    const int flags =
        int(alignment) | (label.wordWrap() ? int(Qt::TextWordWrap) : 0) |
        (textDirection == Qt::RightToLeft ? int(Qt::TextForceRightToLeft) : int(Qt::TextForceLeftToRight));
    return QFontMetrics(label.font()).boundingRect(box, flags, label.text()) & box;
}

// Every shown label under root that should start at the side where its layout direction begins (the
// interface's start for the interface's own texts, the text's own start for a text shown in its own
// direction) but whose text stands more than slack pixels from there; centred and trailing labels are
// left alone. One line each, naming the text and the distance.
inline QStringList textsAwayFromTheirStart(const QWidget& root, int slack = 4)
{
    QStringList away;
    for (const QLabel* label : root.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() || label->textFormat() != Qt::PlainText ||
            label->width() <= 0)
            continue;
        const Qt::LayoutDirection direction = label->layoutDirection();
        const Qt::Alignment alignment = label->alignment();
        if (alignment & (Qt::AlignHCenter | Qt::AlignJustify))
            continue;
        const Qt::Alignment startSide = direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
        const bool leading =
            (alignment & Qt::AlignAbsolute) ? bool(alignment & startSide) : !(alignment & Qt::AlignTrailing);
        if (!leading)
            continue;
        const QRect text = paintedTextRect(*label);
        const QRect box = label->contentsRect();
        const int gap = direction == Qt::RightToLeft ? box.right() - text.right() : text.left() - box.left();
        if (gap > slack + label->margin())
            away << QStringLiteral("\"%1\" starts %2 px from its start").arg(label->text()).arg(gap);
    }
    return away;
}

// The columns of the area that hold ink of other than the background: the first and one past the last,
// or an empty range.
inline std::pair<int, int> inkColumns(const QImage& image, const QRect& area, const QColor& background)
{
    int first = -1;
    int last = -1;
    const QRect inside = area & image.rect();
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - background.red()) + std::abs(pixel.green() - background.green()) +
                    std::abs(pixel.blue() - background.blue()) >
                60) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return first < 0 ? std::pair{0, 0} : std::pair{first, last + 1};
}

} // namespace tavrik::test
