#pragma once

#include <QWidget>

#include <functional>

namespace tavrik::ui {

class Localization;

// The seven accents as round swatches in their order, wrapping, in the colours of the theme applied
// now; the selected one carries a ring and a check mark.
class PaletteSwatches final : public QWidget {
    Q_OBJECT
public:
    static constexpr int swatchSize = 36;
    static constexpr int gap = 10;

    PaletteSwatches(QString selected, std::function<void(const QString& name)> onChoose,
                    Localization& localization, QWidget* parent = nullptr);

    void setSelected(const QString& name);
    QString selected() const { return m_selected; }
    // Where the swatch of the accent at that position is drawn.
    QRect swatchRect(int index) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    int indexAt(const QPoint& point) const;
    int perRow(int width) const;

    QString m_selected;
    std::function<void(const QString&)> m_onChoose;
    Localization& m_localization;
};

} // namespace tavrik::ui
