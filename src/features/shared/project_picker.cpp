/*
 * Builds the rows of a project picker and shows them in a sheet that answers through a future.
 * projectChoices is the plain rule for what is listed; pickProject turns its result into widgets
 * and builds them anew whenever the projects change. A click stores the value and closes the
 * sheet, and the sheet's closed signal alone delivers the result, so choosing and dismissing take
 * the same way out.
 */
#include "features/shared/project_picker.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/repository/write_access.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/icons.h"
#include "features/shared/list_icons.h"
#include "features/shared/sheet_column.h"
#include "features/shared/sheet_entry.h"

#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>

namespace tavrik::ui {

bool anyProject(const db::Project&)
{
    return true;
}

bool editableProject(const db::Project& project)
{
    return !repo::isViewOnlyRole(project.sharedRole);
}

std::vector<ProjectChoice> projectChoices(const std::vector<db::Project>& projects,
                                          const std::optional<QString>& currentProjectId,
                                          const QString& noneName, const ProjectOffered& offered)
{
    // The "none" row comes first and is the current one when the item has no project.
    std::vector<ProjectChoice> choices{{QString(), noneName, QString(), !currentProjectId}};
    for (const db::Project& project : projects) {
        const bool current = currentProjectId == project.id;
        // Deletion wins over being current: an item whose project was deleted gets a list with no
        // row ticked. The filter is not asked about the current project.
        if (project.deletedAt || (!current && !offered(project)))
            continue;
        choices.push_back({project.id, project.name, project.color, current});
    }
    return choices;
}

QFuture<std::optional<QString>> pickProject(QWidget* context, AppServices& appServices, const QString& title,
                                            const QString& noneName,
                                            const std::optional<QString>& currentProjectId,
                                            ProjectOffered offered)
{
    constexpr int choiceIconSize = 20;
    // QPromise can only be moved, so it is shared to let the closed handler keep it after this
    // function has returned.
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    // Starts as none and stays so unless a row is clicked, which is how a dismissed sheet differs
    // from the "none" row with its empty text.
    auto answer = std::make_shared<std::optional<QString>>();
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("projectPickerSheet"));
    QVBoxLayout* column = titledSheetColumn(content, title);
    auto* sheet = new BottomSheet(context, content);
    auto shown = std::make_shared<QList<QPointer<SheetEntry>>>();
    // Everything the rows need is captured by value except appServices, which must outlive the
    // sheet's content.
    const auto fill = [&appServices, sheet, answer, content, column, shown, currentProjectId, noneName,
                       offered = std::move(offered)] {
        // The old rows go at once, before new ones are added, or the column would show both sets.
        // A row already destroyed elsewhere reads as null here, and deleting null does nothing.
        for (const QPointer<SheetEntry>& row : *shown)
            delete row.data();
        shown->clear();
        for (const ProjectChoice& choice : projectChoices(valueOrEmpty(appServices.projectsProvider),
                                                          currentProjectId, noneName, offered)) {
            const QIcon icon =
                choice.value.isEmpty()
                    ? makeIcon(Icon::close, AppColors::neutral700(), choiceIconSize)
                    : shapeIcon(listIcons::folder, AppColors::fromHex(choice.color), choiceIconSize);
            auto* row = new SheetEntry(icon, choice.name, {}, content);
            row->setObjectName(QStringLiteral("projectChoice"));
            row->setProperty("value", choice.value);
            row->setCheckable(true);
            row->setChecked(choice.current);
            if (choice.current)
                row->setTextColor(AppColors::accent700());
            // The value is copied into the handler because choice ends with the loop. It is stored
            // before closing, since the closed handler reads it.
            QObject::connect(row, &QPushButton::clicked, content, [sheet, answer, value = choice.value] {
                *answer = value;
                sheet->closeSheet();
            });
            column->addWidget(row);
            shown->append(row);
        }
    };
    // With content as the context, the updates end when the sheet's content is destroyed.
    QObject::connect(&appServices.projectsProvider, &ui::ProviderNotifier::changed, content, fill);
    fill();
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise, answer] {
        promise->addResult(*answer);
        promise->finish();
    });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
