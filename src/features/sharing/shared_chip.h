#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QLabel;

namespace tavrik::ui {

class Localization;

// Marks a list or project that somebody else shared with the user: the owner's name and the user's role.
// Shown only for an item whose shared role is "editor" or "viewer".
class SharedChip final : public QWidget {
    Q_OBJECT
public:
    SharedChip(Localization& localization, QWidget* parent = nullptr);

    void setShare(const QString& ownerName, const QString& role);
    QString text() const;

    // Whether an item with this shared role shows the chip.
    static bool shownFor(const std::optional<QString>& sharedRole);

private:
    void refresh();

    Localization& m_localization;
    QLabel* m_icon;
    QLabel* m_text;
    QString m_owner;
    QString m_role;
};

} // namespace tavrik::ui
