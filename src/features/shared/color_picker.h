#pragma once

#include <QAbstractButton>
#include <QFuture>
#include <QStringList>
#include <QVariantAnimation>

#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// The ten colours offered for lists, notes and tasks; the first six are those dealt out to new items.
const QStringList& pickerColors();

// A round colour swatch of 40 by 40; a ring and a check mark when selected.
class ColorSwatchButton final : public QAbstractButton {
    Q_OBJECT
public:
    ColorSwatchButton(const QString& hex, bool selected, const QString& accessibleName,
                      QWidget* parent = nullptr);

    const QString& hex() const { return m_hex; }
    void setHex(const QString& hex);
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_hex;
    bool m_selected;
    QVariantAnimation m_ring;
    double m_ringOpacity;
};

// The sheet of swatches headed "Colour": gives the chosen colour exactly as the palette writes it (lower
// case), or none when the sheet is closed otherwise. The current colour is marked whatever its case.
QFuture<std::optional<QString>> pickColor(QWidget* parent, const AppLocalizations& l10n,
                                          const QString& current);

} // namespace tavrik::ui
