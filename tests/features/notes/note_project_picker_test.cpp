/*
 * Checks which projects a note can be linked to and what picking one does. The choices are first
 * worked out from plain project values, then seen as rows of the bottom sheet that a note screen
 * opens. Clicking a row links the note and closes the sheet, so a test that goes on has to wait
 * for both before opening it again. The last test changes a project in the database under an open
 * sheet, where the click must end in a message and leave the note unlinked.
 */
#include "note_screen_fixture.h"

#include "core/theme/app_colors.h"
#include "features/shared/project_picker.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/sheet_entry.h"
#include "l10n/gen/app_localizations_en.h"

#include <QLabel>

namespace tavrik::ui {
namespace {

using test::await;
using test::waitUntil;

// The id doubles as the name, so expected rows can be written as plain words. Without a role the
// project counts as the user's own, and a deleted one is told by having a `deletedAt` at all.
db::Project projectNamed(const QString& id, std::optional<QString> role = {}, bool deleted = false)
{
    db::Project project;
    project.id = id;
    project.name = id;
    project.color = QStringLiteral("#3563e9");
    project.sharedRole = std::move(role);
    if (deleted)
        project.deletedAt = QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
    return project;
}

// Puts the marked choice in brackets, so one list of strings checks names, order and mark
// together: {"[No project]", "Garden", "Team"}.
QStringList shown(const std::vector<ProjectChoice>& choices)
{
    QStringList rows;
    for (const ProjectChoice& choice : choices)
        rows << (choice.current ? QStringLiteral("[%1]") : QStringLiteral("%1")).arg(choice.name);
    return rows;
}

TEST(ProjectChoicesTest, ViewOnlyAndDeletedProjectsAreNotOfferedAndTheCurrentChoiceIsMarked)
{
    const std::vector<db::Project> projects{projectNamed("Garden"), projectNamed("Launch", "viewer"),
                                            projectNamed("Team", "editor"), projectNamed("Old", {}, true)};
    // Launch can only be viewed, so it appears in the last case alone, where it is the current
    // choice. Old is deleted and appears in none.
    const struct {
        const char* name;
        std::optional<QString> current;
        QStringList expected;
    } cases[] = {
        {"no project", std::nullopt, {"[No project]", "Garden", "Team"}},
        {"a project of the user's own", QStringLiteral("Garden"), {"No project", "[Garden]", "Team"}},
        {"a project shared to edit", QStringLiteral("Team"), {"No project", "Garden", "[Team]"}},
        // The note already sits in it: it shows where the note is, though it takes nothing.
        {"a project shared to view only",
         QStringLiteral("Launch"),
         {"No project", "Garden", "[Launch]", "Team"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shown(projectChoices(projects, c.current, QStringLiteral("No project"), editableProject)),
                  c.expected)
            << c.name;
}

class NoteProjectPickerTest : public test::NoteScreenFixture {
protected:
    std::vector<SheetEntry*> rows()
    {
        BottomSheet* sheet = nullptr;
        // The lookup is repeated until a sheet is open and visible. If none opens in time, `sheet`
        // stays null and the result is empty, which the callers' assertions then catch.
        waitUntil([&] { return (sheet = BottomSheet::openOver(router.get())) && sheet->isVisible(); });
        std::vector<SheetEntry*> found;
        if (sheet)
            for (SheetEntry* row : sheet->findChildren<SheetEntry*>(QStringLiteral("projectChoice")))
                found.push_back(row);
        return found;
    }
    // Looks the row up afresh on each call, as reopening the sheet brings new rows. An empty value
    // finds the row for no project; null means that no row has the value.
    SheetEntry* row(const QString& value)
    {
        for (SheetEntry* entry : rows())
            if (entry->property("value") == value)
                return entry;
        return nullptr;
    }
    // The colour its icon is drawn in: that of its most opaque pixel.
    static QColor iconColor(SheetEntry* entry)
    {
        QImage image;
        for (QLabel* label : entry->findChildren<QLabel*>())
            if (!label->pixmap().isNull())
                image = label->pixmap().toImage();
        // Starts fully transparent, so the first pixel with any ink replaces it. The soft edges of
        // the icon have lower alpha and lose to its solid parts.
        QColor ink(0, 0, 0, 0);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixelColor(x, y).alpha() > ink.alpha())
                    ink = image.pixelColor(x, y);
        // Made opaque so that it can equal a colour read from a hex string, even if the strongest
        // pixel was slightly see-through.
        ink.setAlpha(255);
        return ink;
    }
};

TEST_F(NoteProjectPickerTest, EachFolderIsInItsProjectsColourAndTheCurrentChoiceIsMarked)
{
    db::Project garden = await(repository().createProject(QStringLiteral("Garden"), {}, {}, false));
    garden.color = QStringLiteral("#2e7d32");
    await(repository().updateProject(garden));
    db::Project launch = await(repository().createProject(QStringLiteral("Launch"), {}, {}, false));
    launch.sharedRole = QStringLiteral("viewer");
    putRaw<db::ProjectsTable>(launch);
    // The sheet is opened only after the provider has both projects and the second one's role; on
    // older data Launch would still be offered.
    ASSERT_TRUE(waitUntil([&] {
        const auto& projects = appServices().projectsProvider.value();
        return projects.hasData() && projects.data->size() == 2 && projects.data->at(1).sharedRole;
    }));
    const db::Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("text"));
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);

    screen->choose(QStringLiteral("project"));
    // The two rows are the one for no project and Garden.
    ASSERT_EQ(rows().size(), 2u) << "no row for a project shared to view only";
    ASSERT_NE(row(garden.id), nullptr);
    EXPECT_EQ(iconColor(row(garden.id)), AppColors::fromHex(garden.color));
    EXPECT_TRUE(row(QString())->isChecked());
    EXPECT_FALSE(row(garden.id)->isChecked());
    row(garden.id)->click();
    ASSERT_TRUE(waitUntil([&] { return screen->controller().note()->projectId == garden.id; }));
    // Until the first sheet is gone, rows() could find it again in place of the one opened next.
    ASSERT_TRUE(waitUntil([&] { return !BottomSheet::openOver(router.get()); }));

    screen->choose(QStringLiteral("project"));
    ASSERT_NE(row(garden.id), nullptr);
    EXPECT_TRUE(row(garden.id)->isChecked());
    EXPECT_FALSE(row(QString())->isChecked());
}

// The project was shared with the user to view only after the sheet had shown it.
TEST_F(NoteProjectPickerTest, LinkingToAProjectMadeViewOnlyMeanwhileSaysWhyAndLinksNothing)
{
    const db::Project launch = await(repository().createProject(QStringLiteral("Launch"), {}, {}, false));
    ASSERT_TRUE(waitUntil([&] { return appServices().projectsProvider.value().hasData(); }));
    const db::Note note = makeNote(QStringLiteral("Plan"), QStringLiteral("text"));
    NoteScreen* screen = openNote(note.id);
    ASSERT_NE(screen, nullptr);
    screen->choose(QStringLiteral("project"));
    SheetEntry* offered = row(launch.id);
    ASSERT_NE(offered, nullptr);
    // Written straight to the table while the sheet stays open, so `offered` is still the row from
    // before the change.
    await(appServices().databaseProvider.read().run([id = launch.id](sql::Connection& c) {
        c.execute(QStringLiteral("UPDATE projects SET shared_role = 'viewer' WHERE id = ?"), {id});
    }));
    offered->click();
    EXPECT_TRUE(waitUntil([&] { return toastText() == AppLocalizationsEn().projectViewOnly(); }))
        << toastText().toStdString();
    // A link made by mistake could be stored after the message shows, so pending work is finished
    // before the note is read.
    settle();
    EXPECT_FALSE(storedNote(note.id).projectId);
}

} // namespace
} // namespace tavrik::ui
