#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik::ui {

// One layer of an illustration: a complete SVG text of its own with the file's opening element, so all
// layers line up when drawn over one another.
struct SvgLayer {
    QString svg;
    std::optional<QString> kind;   // none for a still layer
    std::optional<QPointF> origin; // viewBox units; none for the viewBox's centre
    double delay = 0;              // seconds by which the motion lags

    bool operator==(const SvgLayer&) const = default;
};

struct SvgDoc {
    std::vector<SvgLayer> layers;
    QRectF viewBox;

    bool moves() const;
};

// The colour text in the illustrations that stands for the accent.
inline constexpr QLatin1String accentPlaceholder{"#38bdf8"};

// Cuts an illustration into still layers and the groups marked with data-anim; none when the text has
// no opening element, no closing "</svg>", or a data-origin that is not a number.
std::optional<SvgDoc> parseAnimatedSvg(const QString& text);

// "#rrggbb" in lower case, without the alpha.
QString accentHex(const QColor& accent);

// The file's text with every accent placeholder in the accent, cut into layers.
std::optional<SvgDoc> tintAndParse(const QString& text, const QColor& accent);

} // namespace tavrik::ui
