#pragma once

#include <QString>
#include <QWidget>

#include <optional>

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

class Localization;

// Marks a list or project that somebody else shared with the user: the owner's name and the user's role.
// Shown only for an item whose shared role is "editor" or "viewer". Never wider than its place nor than
// maxWidth: a long owner's name is cut, the role always shows.
class SharedChip final : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxWidth = 200;

    SharedChip(Localization& localization, QWidget* parent = nullptr);

    void setShare(const QString& ownerName, const QString& role);
    // The whole text, the owner's name uncut.
    QString text() const;
    // The text drawn at the chip's present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Whether an item with this shared role shows the chip.
    static bool shownFor(const std::optional<QString>& sharedRole);
    // The font of the chip's text, from the font of the widget that draws it.
    static QFont chipFont(const QFont& base);
    // The height of a chip in that font.
    static int chipHeight(const QFont& base);
    // The text a chip as wide as width shows: only the owner's name is cut, so the role always shows.
    static QString textWithin(const QFont& base, const AppLocalizations& l10n, const QString& ownerName,
                              const QString& role, int width);
    // The chip's text, in a font of those metrics, cut the same way to at most width: for a line that
    // names the share in words of its own.
    static QString shareText(const QFontMetrics& metrics, const AppLocalizations& l10n,
                             const QString& ownerName, const QString& role, int width);
    // Paints a chip at the leading edge of place, as wide as its text but no wider than place, as the
    // widget paints itself; for views that paint their rows.
    static void paintChip(QPainter& painter, const QRect& place, const QFont& base,
                          const AppLocalizations& l10n, const QString& ownerName, const QString& role,
                          Qt::LayoutDirection direction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Localization& m_localization;
    QString m_owner;
    QString m_role;
};

} // namespace tavrik::ui
