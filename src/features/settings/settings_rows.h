#pragma once

#include "features/shared/icons.h"

#include <QAbstractButton>
#include <QLabel>

#include <optional>

class QHBoxLayout;

namespace tavrik::ui {

class SwitchToggle;

// The round mark of a radio row, drawn in the theme's colours: the style's own mark all but vanishes on
// the dark surfaces.
class RadioMark final : public QWidget {
    Q_OBJECT
public:
    explicit RadioMark(QWidget* parent = nullptr);
    void setChecked(bool checked);
    bool isChecked() const { return m_checked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_checked = false;
};

// The header of a settings section: its title in capitals, small, bold and letter-spaced.
class SectionHeader final : public QLabel {
    Q_OBJECT
public:
    explicit SectionHeader(QWidget* parent = nullptr);
    void setTitle(const QString& title);
    const QString& title() const { return m_title; }

private:
    QString m_title;
};

// One row of the settings: an optional leading icon or mark, a title with an optional subtitle, and an
// optional trailing widget. The whole row takes the tap; a disabled row takes none.
class SettingsTile : public QAbstractButton {
    Q_OBJECT
public:
    explicit SettingsTile(QWidget* parent = nullptr);

    void setIcon(std::optional<Icon> icon, const QColor& color = {});
    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle, const QColor& color = {});
    void setTrailing(QWidget* trailing);
    QString title() const;
    QString subtitle() const;
    QLabel* subtitleLabel() const { return m_subtitle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void addLeading(QWidget* leading);

private:
    void refreshColors();

    QHBoxLayout* m_row;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_trailing = nullptr;
    std::optional<Icon> m_iconKind;
    QColor m_iconColor;
    QColor m_subtitleColor;
};

// A small icon at the end of a row; the chevron points to the end edge in either direction.
class TrailingIcon final : public QLabel {
    Q_OBJECT
public:
    TrailingIcon(Icon icon, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void draw();

    Icon m_icon;
};

// A radio row: selected rows show a filled mark.
class RadioTile final : public SettingsTile {
    Q_OBJECT
public:
    explicit RadioTile(QWidget* parent = nullptr);
    void setSelected(bool selected);
    bool isSelected() const;

private:
    RadioMark* m_mark;
};

// A switch row: a tap anywhere on it turns the switch.
class SwitchTile final : public SettingsTile {
    Q_OBJECT
public:
    explicit SwitchTile(QWidget* parent = nullptr);
    void setValue(bool on);
    bool value() const;
    SwitchToggle* toggle() const { return m_toggle; }

signals:
    void toggled(bool on);

private:
    SwitchToggle* m_toggle;
};

} // namespace tavrik::ui
