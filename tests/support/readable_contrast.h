#pragma once

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolButton>
#include <QWidget>

#include <cmath>
#include <string>
#include <vector>

namespace tavrik::test {

// A text on the screen that does not stand out from what is behind it.
struct UnreadableText {
    QString where;
    QString text;
    QColor foreground;
    QColor background;
    double ratio = 0;
};

// The contrast of two colours as the accessibility guidelines define it: 1 for equal colours, 21 for
// black on white.
inline double contrastRatio(const QColor& first, const QColor& second)
{
    const auto luminance = [](const QColor& color) {
        const auto linear = [](double c) {
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
               0.0722 * linear(color.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

namespace contrast_detail {

// What most of the area shows: the background the text sits on.
inline QColor dominantColour(const QImage& image, const QRect& area)
{
    QHash<QRgb, int> counts;
    QRgb best = 0;
    int bestCount = -1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            const int count = ++counts[pixel];
            if (count > bestCount) {
                bestCount = count;
                best = pixel;
            }
        }
    }
    return QColor::fromRgb(best);
}

// The pixel that stands out most from the background: the core of the glyphs.
inline QColor strongestAgainst(const QImage& image, const QRect& area, const QColor& background)
{
    QColor strongest = background;
    double best = 1;
    QHash<QRgb, bool> seen;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            if (seen.contains(pixel))
                continue;
            seen.insert(pixel, true);
            const double ratio = contrastRatio(QColor::fromRgb(pixel), background);
            if (ratio > best) {
                best = ratio;
                strongest = QColor::fromRgb(pixel);
            }
        }
    }
    return strongest;
}

// Whether the drawn colour is the intended one thinned by anti-aliasing: a blend of it and the
// background, most of the way towards it. Small glyphs never reach their full colour.
inline bool isThinnedFrom(const QColor& drawn, const QColor& intended, const QColor& background)
{
    const double d[3] = {double(drawn.red() - background.red()), double(drawn.green() - background.green()),
                         double(drawn.blue() - background.blue())};
    const double p[3] = {double(intended.red() - background.red()),
                         double(intended.green() - background.green()),
                         double(intended.blue() - background.blue())};
    const double length = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
    if (length < 1)
        return true;
    const double share = (d[0] * p[0] + d[1] * p[1] + d[2] * p[2]) / length;
    double residual = 0;
    for (int i = 0; i < 3; ++i)
        residual = std::max(residual, std::abs(d[i] - share * p[i]));
    return share >= 0.4 && share <= 1.1 && residual <= 24;
}

inline QString describe(const QWidget* widget)
{
    QStringList path;
    for (const QWidget* w = widget; w && path.size() < 4; w = w->parentWidget()) {
        const QString name = w->objectName();
        path.prepend(QString::fromLatin1(w->metaObject()->className()) +
                     (name.isEmpty() ? QString() : QLatin1Char('#') + name));
    }
    return path.join(QStringLiteral(" > "));
}

class Checker {
public:
    Checker(QWidget& window, double minimum)
        : m_window(window)
        , m_minimum(minimum)
        , m_shot(window.grab().toImage().convertToFormat(QImage::Format_RGB32))
        , m_scale(m_shot.devicePixelRatio())
    {
    }

    // The colour the palette intends is trusted only when the drawing shows it; else what was drawn.
    void check(QRect area, const QString& text, const QColor& intended, const QString& where)
    {
        if (area.width() > 8 && area.height() > 8)
            area.adjust(2, 2, -2, -2);
        area = QRect((QPointF(area.topLeft()) * m_scale).toPoint(), (QSizeF(area.size()) * m_scale).toSize());
        area &= m_shot.rect();
        if (area.width() < 3 || area.height() < 3)
            return;
        ++m_checked;
        const QColor background = dominantColour(m_shot, area);
        const QColor drawn = strongestAgainst(m_shot, area, background);
        const QColor foreground =
            intended.isValid() && isThinnedFrom(drawn, intended, background) ? intended : drawn;
        const double ratio = contrastRatio(foreground, background);
        if (ratio < m_minimum)
            m_found.push_back({where, text, foreground, background, ratio});
    }

    // The largest piece of the widget that shows in the window: clipped by its parents, and not under
    // a widget stacked above it or above one of its parents (a sheet, a drawer, a dimming veil).
    QRect shownArea(QWidget* widget, const QRect& local) const
    {
        QRegion region = widget->visibleRegion() & local;
        region.translate(widget->mapTo(&m_window, QPoint()));
        for (QWidget* level = widget; level && level != &m_window; level = level->parentWidget()) {
            QWidget* parent = level->parentWidget();
            if (!parent)
                break;
            const QObjectList& siblings = parent->children();
            for (qsizetype i = siblings.indexOf(level) + 1; i < siblings.size(); ++i) {
                auto* above = qobject_cast<QWidget*>(siblings[i]);
                if (above && !above->isWindow() && above->isVisible())
                    region -= QRect(parent->mapTo(&m_window, above->pos()), above->size());
            }
        }
        QRect largest;
        for (const QRect& rect : region) {
            if (rect.width() * rect.height() > largest.width() * largest.height())
                largest = rect;
        }
        // A text cut by the edge of a scrolled view is read once scrolled to: its glyphs may lie in the
        // hidden part.
        const int needed = std::min(local.height(), 2 * widget->fontMetrics().height());
        return largest.height() < needed ? QRect() : largest;
    }

    void checkWidget(QWidget* widget)
    {
        if (!widget->isEnabled())
            return; // the guidelines exempt what cannot be used
        const QRect shown = shownArea(widget, widget->rect());
        if (shown.isEmpty())
            return;
        widget->ensurePolished();
        const QPalette& palette = widget->palette();
        const QString where = describe(widget);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            if (!label->text().isEmpty())
                check(shown, label->text(), palette.color(label->foregroundRole()), where);
        } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            auto* tool = qobject_cast<QToolButton*>(widget);
            const bool iconOnly =
                tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull();
            if (!button->text().isEmpty() && !iconOnly)
                check(shown, button->text(), palette.color(QPalette::ButtonText), where);
        } else if (auto* field = qobject_cast<QLineEdit*>(widget)) {
            const bool placeholder = field->text().isEmpty();
            const QString text = placeholder ? field->placeholderText() : field->text();
            if (!text.isEmpty())
                check(shown, text, palette.color(placeholder ? QPalette::PlaceholderText : QPalette::Text),
                      where);
        } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
            if (!combo->currentText().isEmpty())
                check(shown, combo->currentText(), palette.color(QPalette::ButtonText), where);
        } else if (auto* edit = qobject_cast<QTextEdit*>(widget)) {
            if (!edit->toPlainText().isEmpty())
                checkViewport(edit->viewport(), edit->toPlainText().left(60), palette.color(QPalette::Text),
                              where);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!plain->toPlainText().isEmpty())
                checkViewport(plain->viewport(), plain->toPlainText().left(60), palette.color(QPalette::Text),
                              where);
        } else if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
            checkRows(view, palette.color(QPalette::Text), where);
        }
    }

    const std::vector<UnreadableText>& found() const { return m_found; }
    int checked() const { return m_checked; }

private:
    void checkViewport(QWidget* viewport, const QString& text, const QColor& intended, const QString& where)
    {
        const QRect shown = shownArea(viewport, viewport->rect());
        if (!shown.isEmpty())
            check(shown, text, intended, where);
    }

    // Rows draw their texts in the view's viewport, often in colours of a style sheet's item rules
    // that no palette shows.
    void checkRows(QAbstractItemView* view, const QColor& intended, const QString& where)
    {
        QAbstractItemModel* model = view->model();
        if (!model)
            return;
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            const QString text = index.data(Qt::DisplayRole).toString();
            if (text.isEmpty())
                continue;
            const QRect shown = shownArea(view->viewport(), view->visualRect(index));
            if (!shown.isEmpty())
                check(shown, text, intended, where + QStringLiteral(" row %1").arg(row));
        }
    }

    QWidget& m_window;
    double m_minimum;
    QImage m_shot;
    qreal m_scale;
    std::vector<UnreadableText> m_found;
    int m_checked = 0;
};

} // namespace contrast_detail

struct ContrastReport {
    std::vector<UnreadableText> unreadable;
    // How many texts were looked at: a window hidden under a veil shows none.
    int checked = 0;
};

// Every visible, enabled text in the window (labels, buttons, fields, text views, the rows of item
// views) whose colour as drawn has less than the minimum contrast against what is drawn behind it.
// The window is rendered once; a widget's palette (after its style sheet is applied) names the colour
// meant for its text, and the rendering says what is behind it and whether that colour was drawn.
inline ContrastReport checkContrast(QWidget& window, double minimum = 3.0)
{
    for (QWidget* widget : window.findChildren<QWidget*>())
        widget->ensurePolished();
    contrast_detail::Checker checker(window, minimum);
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget->window() == &window && widget->isVisible())
            checker.checkWidget(widget);
    }
    return {checker.found(), checker.checked()};
}

// The same for every window on the screen: main windows, dialogs and menus.
inline ContrastReport checkContrastOnScreen(double minimum = 3.0)
{
    ContrastReport report;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible() || window->windowType() == Qt::ToolTip)
            continue;
        ContrastReport one = checkContrast(*window, minimum);
        report.checked += one.checked;
        for (UnreadableText& text : one.unreadable)
            report.unreadable.push_back(std::move(text));
    }
    return report;
}

inline std::string describe(const std::vector<UnreadableText>& texts)
{
    QString out;
    for (const UnreadableText& text : texts) {
        out += QStringLiteral("\n  %1 \"%2\": %3 on %4, %5:1")
                   .arg(text.where, text.text.left(40), text.foreground.name(), text.background.name())
                   .arg(text.ratio, 0, 'f', 2);
    }
    return out.toStdString();
}

} // namespace tavrik::test
