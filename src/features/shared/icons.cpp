/*
 * Turns SVG fragments into pixmaps and icons of a given colour. shapeOf() maps an Icon to its
 * fragment, shapePixmap() fills in the colour placeholders, wraps the fragment in an svg element
 * and renders it, and shapeIcon() does this once for normal and once for double density.
 * paintedIcon() takes a separate path in which the caller's function does the painting. Nothing is
 * cached here, so every call renders anew.
 */
#include "features/shared/icons.h"

#include <QPainter>
#include <QSvgRenderer>

namespace tavrik::ui {

// Stroked outlines on a 24 by 24 grid; "C" stands for the colour.
const char* shapeOf(Icon icon)
{
    // There is no default case, so a compiler with switch warnings on can point out a new
    // enumerator that has no shape yet.
    switch (icon) {
    case Icon::search:
        return R"(<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L21 21"/>)";
    case Icon::key:
        return R"(<circle cx="7.5" cy="15.5" r="4.5"/><path d="M10.7 12.3L20 3M16 7l3 3M13.5 9.5l2.5 2.5"/>)";
    case Icon::person:
        return R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4.4 3.6-7 8-7s8 2.6 8 7"/>)";
    case Icon::phone:
        return R"(<rect x="6.5" y="2.5" width="11" height="19" rx="2.5"/><path d="M10.5 18.5h3"/>)";
    case Icon::edit:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z"/><path d="M13.5 6.5l4 4"/>)";
    case Icon::chevron:
        return R"(<path d="M9 5l7 7-7 7"/>)";
    case Icon::calendar:
        return R"(<rect x="3.5" y="5" width="17" height="15.5" rx="2.5"/><path d="M3.5 10h17M8 3v4M16 3v4"/>)";
    case Icon::copy:
        return R"(<rect x="8.5" y="8.5" width="12" height="12" rx="2"/><path d="M15.5 5.5V5a1.5 1.5 0 0 0-1.5-1.5H5A1.5 1.5 0 0 0 3.5 5v9A1.5 1.5 0 0 0 5 15.5h.5"/>)";
    case Icon::plus:
        return R"(<path d="M12 5v14M5 12h14"/>)";
    case Icon::tag:
        return R"(<path d="M3.5 12.5V4.5a1 1 0 0 1 1-1h8l8 8-9 9z"/><circle cx="8.5" cy="8.5" r="1.5"/>)";
    case Icon::play:
        return R"(<path d="M8 5.5v13l10.5-6.5z" fill="C"/>)";
    case Icon::stop:
        return R"(<rect x="6.5" y="6.5" width="11" height="11" rx="1.5" fill="C"/>)";
    case Icon::close:
        return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
    case Icon::sync:
        return R"(<path d="M20 12a8 8 0 0 1-14.3 4.9M4 12a8 8 0 0 1 14.3-4.9M18.5 3v4.5H14M5.5 21v-4.5H10"/>)";
    case Icon::linkOff:
        return R"(<path d="M9.5 14.5l5-5M7 11l-2 2a3.5 3.5 0 0 0 5 5l2-2M17 13l2-2a3.5 3.5 0 0 0-5-5l-2 2M3 3l18 18"/>)";
    case Icon::keyboard:
        return R"(<rect x="2.5" y="6" width="19" height="12" rx="2"/><path d="M6 10h1M9.5 10h1M13 10h1M16.5 10h1M7.5 14h9"/>)";
    case Icon::palette:
        return R"(<path d="M12 3a9 9 0 1 0 0 18c1.2 0 1.8-.8 1.8-1.7 0-1.3-1-1.6-1-2.6 0-.9.8-1.7 1.7-1.7H17a4 4 0 0 0 4-4C21 6.6 17 3 12 3z"/><circle cx="7.5" cy="11" r="1.2" fill="C"/><circle cx="10.5" cy="7" r="1.2" fill="C"/><circle cx="15" cy="7.5" r="1.2" fill="C"/>)";
    case Icon::voice:
        return R"(<path d="M4 10v4M8 7v10M12 4v16M16 7v10M20 10v4"/>)";
    case Icon::review:
        return R"(<path d="M4 6.5l2 2 3.5-3.5M4 13.5l2 2 3.5-3.5M12.5 7h7.5M12.5 14h7.5M4 20h16"/>)";
    case Icon::microphone:
        return R"(<rect x="9" y="3" width="6" height="11" rx="3"/><path d="M5 11a7 7 0 0 0 14 0M12 18v3M8 21h8"/>)";
    }
    return "";
}

QPixmap shapePixmap(const char* shape, const QColor& color, int size, qreal devicePixelRatio)
{
    QString elements = QString::fromUtf8(shape);
    // The quotes are part of the search text, so only a whole attribute value such as fill="C" is
    // replaced. A bare C would also hit the curve commands in path data, such as "C21 6.6" in the
    // palette.
    elements.replace(QStringLiteral("\"C\""), QStringLiteral("\"%1\"").arg(color.name()));
    // Lightness runs from 0 to 255. For #3366cc it is (204 + 51) / 2 = 127, which gives white; for
    // #ffffff it is 255, which gives black.
    elements.replace(QStringLiteral("\"B\""),
                     QStringLiteral("\"%1\"").arg(color.lightness() > 160 ? "#000000" : "#ffffff"));
    const QString svg =
        QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\""
                       " stroke=\"%1\" stroke-width=\"1.8\" stroke-linecap=\"round\""
                       " stroke-linejoin=\"round\">%2</svg>")
            .arg(color.name(), elements);
    QSvgRenderer renderer(svg.toUtf8());
    // The pixmap is allocated in device pixels but painted in logical ones: size 18 at ratio 2 has
    // 36 by 36 pixels, while the target rectangle below stays 18 by 18. The 24-unit grid is scaled
    // to fit, so a stroke of 1.8 units becomes 1.35 logical pixels at size 18.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // color.name() yields only #rrggbb, so the colour's alpha has to be applied through the
    // painter.
    painter.setOpacity(color.alphaF());
    renderer.render(&painter, QRectF(0, 0, size, size));
    return pixmap;
}

QIcon shapeIcon(const char* shape, const QColor& color, int size)
{
    QIcon result;
    result.addPixmap(shapePixmap(shape, color, size, 1.0));
    result.addPixmap(shapePixmap(shape, color, size, 2.0));
    return result;
}

QPixmap iconPixmap(Icon icon, const QColor& color, int size, qreal devicePixelRatio)
{
    return shapePixmap(shapeOf(icon), color, size, devicePixelRatio);
}

QIcon makeIcon(Icon icon, const QColor& color, int size)
{
    return shapeIcon(shapeOf(icon), color, size);
}

QIcon paintedIcon(int size, const std::function<void(QPainter&, const QRectF&)>& draw)
{
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(size, size) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QRectF(0, 0, size, size));
        // Painting must end before the pixmap is copied into the icon, because a pixmap with an
        // active painter cannot simply be shared.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace tavrik::ui
