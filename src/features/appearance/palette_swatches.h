#pragma once

#include <QWidget>

#include <functional>
#include <vector>

namespace tavrik::ui {

class AccentSwatch;
class Localization;

// The seven accents as round swatches in their order, wrapping, in the colours of the theme applied
// now; the selected one carries a ring and a check mark. From the keyboard the row is one tab stop, on
// the selected swatch; the arrow keys move between swatches and Space or Enter chooses one.
class PaletteSwatches final : public QWidget {
    Q_OBJECT
public:
    static constexpr int swatchSize = 36;
    static constexpr int gap = 10;

    PaletteSwatches(QString selected, std::function<void(const QString& name)> onChoose,
                    Localization& localization, QWidget* parent = nullptr);

    void setSelected(const QString& name);
    QString selected() const { return m_selected; }
    // The swatch of the accent at that position.
    AccentSwatch* swatch(int index) const { return m_swatches.at(static_cast<std::size_t>(index)); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void name();
    void place();
    void moveFocus(int index);
    int perRow(int width) const;

    QString m_selected;
    std::function<void(const QString&)> m_onChoose;
    Localization& m_localization;
    std::vector<AccentSwatch*> m_swatches;
};

} // namespace tavrik::ui
