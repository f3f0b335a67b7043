/*
 * Shows the projects in a bottom sheet and gives the choice as a future. A click on a row stores
 * its value in the shared answer and closes the sheet; the closed signal then publishes that
 * answer, so choosing and dismissing end on the same path. The result has three cases: none when
 * dismissed, an empty string for no project, else the project's id.
 */
#include "features/lists/project_picker_sheet.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "features/shared/list_icons.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/icons.h"
#include "features/shared/sheet_column.h"
#include "features/shared/sheet_entry.h"
#include "l10n/gen/app_localizations.h"

#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>

namespace tavrik::ui {

QFuture<std::optional<QString>> pickProjectForList(QWidget* context, AppServices& providers,
                                                   const std::optional<QString>& currentProjectId)
{
    // A QPromise cannot be copied and must outlive this function, so the handler of the closed
    // signal shares it.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // Starts as none, which is what remains when the sheet closes without a click.
    auto answer = std::make_shared<std::optional<QString>>();
    const AppLocalizations& l10n = providers.localizationProvider.read().l10n();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("projectPickerSheet"));
    QVBoxLayout* column = titledSheetColumn(content, l10n.projectPickerTitle());
    auto* sheet = new BottomSheet(context, content);
    // Captures by value, because fill calls it again long after this function has returned.
    const auto addRow = [sheet, answer, content, column](const QIcon& icon, const QString& text,
                                                         const QString& value, bool selected) {
        auto* row = new SheetEntry(icon, text, {}, content);
        row->setObjectName(value.isEmpty() ? QStringLiteral("noProject") : value);
        row->setProperty("value", value);
        row->setCheckable(true);
        row->setChecked(selected);
        if (selected)
            row->setTextColor(AppColors::accent700());
        QObject::connect(row, &QPushButton::clicked, content, [sheet, answer, value] {
            *answer = value;
            // The answer must be stored before this, since the closed handler reads it.
            sheet->closeSheet();
        });
        column->addWidget(row);
        return row;
    };
    // Added outside fill, so it is never rebuilt and stays above the projects, which are appended
    // after it.
    addRow(makeIcon(Icon::close, AppColors::neutral700(), 20), l10n.projectPickerNone(), QString(),
           !currentProjectId);
    // The projects follow the store while the sheet is open.
    auto shown = std::make_shared<QList<QPointer<SheetEntry>>>();
    // Rebuilds all project rows at each change. The list of rows is shared because the connection
    // below keeps its own copy of this function, and that copy must find the rows made by the
    // first direct call.
    const auto fill = [&providers, addRow, shown, currentProjectId] {
        for (const QPointer<SheetEntry>& row : *shown)
            delete row.data();
        shown->clear();
        for (const db::Project& project : valueOrEmpty(providers.projectsProvider)) {
            if (project.deletedAt)
                continue;
            // The mark follows the project the list had when the sheet was opened; if that project
            // is deleted, no row is marked.
            shown->append(addRow(shapeIcon(listIcons::folder, AppColors::fromHex(project.color), 20),
                                 project.name, project.id, currentProjectId == project.id));
        }
    };
    // Bound to content, so that fill stops with it and cannot add rows to a destroyed column.
    QObject::connect(&providers.projectsProvider, &ui::ProviderNotifier::changed, content, fill);
    fill();
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise, answer] {
        promise->addResult(*answer);
        promise->finish();
    });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
