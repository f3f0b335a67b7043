#pragma once

#include "core/theme/app_palette.h"
#include "features/appearance/appearance_controller.h"

#include <QDialog>
#include <QFuture>
#include <QPointer>

class QBoxLayout;
class QLabel;
class QPushButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class Localization;
class PaletteSwatches;

// One look on the picker: a card drawn in its own palette with a small mock of the Today screen.
class AppearanceHalf final : public QWidget {
    Q_OBJECT
public:
    AppearanceHalf(Brightness brightness, Localization& localization, QWidget* parent = nullptr);

    void setLook(const AppPalette& palette, bool selected, bool currentBadge);
    Brightness brightness() const { return m_brightness; }
    bool isSelected() const { return m_selected; }
    bool hasCurrentBadge() const { return m_badge; }
    const AppPalette& palette() const { return m_palette; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void paintPreview(QPainter& painter, const QRectF& area);

    Brightness m_brightness;
    Localization& m_localization;
    AppPalette m_palette;
    bool m_selected = false;
    bool m_badge = false;
};

// The page that fills the window: light or dark (or the device's), and an accent, compared side by
// side; "Continue" is the only way out.
class AppearancePage final : public QDialog {
    Q_OBJECT
public:
    static constexpr int sideBySideFrom = 700;

    AppearancePage(domain::ThemeMode mode, const QString& palette, std::function<Brightness()> platform,
                   AppearanceController::Save save, Localization& localization, QWidget* parent = nullptr);

    AppearanceController& controller() { return m_controller; }
    AppearanceHalf* lightHalf() const { return m_light; }
    AppearanceHalf* darkHalf() const { return m_dark; }
    QPushButton* followChip() const { return m_follow; }
    QPushButton* continueButton() const { return m_continue; }
    PaletteSwatches* swatches() const { return m_swatches; }
    bool sideBySide() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void coverOwner();

    AppearanceController m_controller;
    Localization& m_localization;
    QBoxLayout* m_halves;
    AppearanceHalf* m_light;
    AppearanceHalf* m_dark;
    QPushButton* m_follow;
    PaletteSwatches* m_swatches;
    QLabel* m_accentName;
    QPushButton* m_continue;
    QPointer<QWidget> m_owner;
    bool m_confirmed = false;
};

// Opens the picker over the whole window; completes when it closes.
QFuture<void> showAppearancePicker(QWidget* parent, AppServices& appServices,
                                   std::function<Brightness()> platform);

} // namespace tavrik::ui
