#pragma once

#include "features/shared/frame_ticker.h"
#include "features/shared/svg_layers.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class QSvgRenderer;

namespace tavrik::ui {

// One of the application's illustrations in the accent colour, its marked parts moving in slow loops
// while it is shown, unless the desktop asks for reduced animation. The illustration fits inside the
// widget, centred.
class AnimatedSvg final : public QWidget {
    Q_OBJECT
public:
    AnimatedSvg(const QString& assetPath, QSize size, const QColor& accent, QWidget* parent = nullptr);
    ~AnimatedSvg() override;

    // A new path or accent loads the illustration again; the old one stays until the new one is read.
    void setAssetPath(const QString& assetPath);
    void setAccent(const QColor& accent);
    // The opacity of the whole drawing, over that of each moving part.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }

    QSize sizeHint() const override { return m_sizeHint; }
    const std::optional<SvgDoc>& document() const { return m_doc; }
    bool isAnimating() const { return m_ticker.isRunning(); }
    // Seconds since the motion started.
    double time() const { return m_time; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void load();
    void updateTicker();
    bool shouldAnimate() const;
    void renderPictures();
    QPointF mappedOrigin(const SvgLayer& layer) const;

    QString m_assetPath;
    QColor m_accent;
    double m_opacity = 1.0;
    QSize m_sizeHint;
    ReducedMotion* m_reducedMotion;
    FrameTicker m_ticker;
    double m_time = 0;
    std::optional<QString> m_lastLoadKey;
    std::optional<SvgDoc> m_doc;
    // Each layer drawn once at the widget's size; a frame only moves these.
    std::vector<QPixmap> m_pictures;
};

} // namespace tavrik::ui
