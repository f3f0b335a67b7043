#pragma once

#include "data/db/gen/tables.h"

#include <QDate>
#include <QFuture>
#include <QObject>

#include <optional>
#include <vector>

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// One row of the archive page.
struct ArchiveRow {
    enum class Kind { heading, list, note, day, entry };
    Kind kind = Kind::heading;
    QString heading;
    std::optional<db::TaskList> list;
    std::optional<db::Note> note;
    // The day of a day card's date row and of its entries.
    QDate day;
    std::optional<db::ArchiveEntry> entry;
    // The last entry of its day closes the card.
    bool closesCard = false;
};

// The archive page without widgets: the archived lists and notes of the active space and the finished
// tasks of each past day, latest day first, following the store; and the two restores.
class ArchiveController final : public QObject {
    Q_OBJECT
public:
    explicit ArchiveController(AppServices& appServices, QObject* parent = nullptr);

    const AppLocalizations& l10n() const;
    QString language() const;
    const std::vector<ArchiveRow>& rows() const { return m_rows; }
    bool isEmpty() const { return m_rows.empty(); }

    // Through the single write path. A failed restore leaves the item where it is.
    QFuture<void> restoreList(const db::TaskList& list);
    QFuture<void> restoreNote(const db::Note& note);

signals:
    void rowsChanged();

private:
    void rebuild();

    AppServices& m_appServices;
    std::vector<ArchiveRow> m_rows;
};

} // namespace tavrik::ui
