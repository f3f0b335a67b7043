#include "projects_fixture.h"

#include "features/project_tasks/assignee_views.h"
#include "features/projects/project_members_section.h"
#include "features/shared/toast.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

using test::await;
using test::drainEvents;
using test::waitUntil;

template <class W>
W* openWidget(const QString& name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<W*>(widget);
            found && found->isVisible() && found->objectName() == name)
            return found;
    }
    return nullptr;
}

// The signed-in owner of a project on the local server, with a colleague in the same department.
class ProjectMembersTest : public test::ProjectsFixture {
protected:
    void SetUp() override
    {
        testserver::TestServer& server = shell.server;
        const auto ana = server.createSignedInUser("ana@example.org", "Ana");
        shell.secureStore.set(QStringLiteral("access"), QString::fromStdString(ana.tokens.access));
        shell.secureStore.set(QStringLiteral("refresh"), QString::fromStdString(ana.tokens.refresh));
        const qint64 organisation = server.createOrganisation("Acme");
        server.addOrganisationMember(organisation, ana.id);
        const std::string design = server.createDepartment(organisation, "Design");
        server.addDepartmentMember(design, ana.id, true);
        bo = server.createUser("bo@example.org", "Bo");
        server.addOrganisationMember(organisation, bo);
        server.addDepartmentMember(design, bo);
        server.seedRow(ana.id, "project",
                       Json{{"id", "p1"}, {"name", "Apollo"}, {"start_date", "2026-03-01"}});
        await(providers().apiClientProvider.read().loadTokens());
    }
    void open()
    {
        section = new ProjectMembersSection(providers(), QStringLiteral("p1"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(section);
        window.resize(700, 500);
        window.show();
    }
    QStringList roles()
    {
        QStringList found;
        for (QWidget* row : section->rows())
            found << row->findChild<QLabel*>(QStringLiteral("roleChip"))->text();
        return found;
    }

    qint64 bo = 0;
    QWidget window;
    ProjectMembersSection* section = nullptr;
};

TEST_F(ProjectMembersTest, TheOwnerAddsAColleagueAndRemovesThem)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    EXPECT_TRUE(section->onlyYouText()->isVisibleTo(section));
    EXPECT_TRUE(section->addButton()->isVisibleTo(section));
    EXPECT_EQ(section->rows().front()->findChild<QToolButton*>(QStringLiteral("removeMember")), nullptr);

    section->showAddDialog();
    auto* dialog = openWidget<AddMembersDialog>(QStringLiteral("addMembersDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->addButton()->isEnabled());
    dialog->setTicked(bo, dialog->list()->item(1)->data(Qt::UserRole + 1).toString(), true);
    ASSERT_TRUE(dialog->addButton()->isEnabled());
    dialog->addButton()->click();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList({"Owner", "Editor"}); }));
    ASSERT_TRUE(waitUntil([&] { return Toast::current(section) != nullptr; }));
    EXPECT_EQ(Toast::current(section)->text(),
              providers().localizationProvider.read().l10n().membersAdded(1));
    EXPECT_FALSE(section->addButton()->isVisibleTo(section));
    EXPECT_TRUE(section->allAddedText()->isVisibleTo(section));
    EXPECT_TRUE(queued().empty()) << "members are never stored or queued";

    QToolButton* remove = section->rows().at(1)->findChild<QToolButton*>(QStringLiteral("removeMember"));
    ASSERT_NE(remove, nullptr);
    remove->click();
    QMessageBox* confirm = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (confirm = openWidget<QMessageBox>(QStringLiteral("confirmDialog"))); }));
    confirm->findChild<QPushButton*>(QStringLiteral("filledButton"))->click();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
}

// The columns of a label's image that hold ink, as [first, last].
std::pair<int, int> inkedColumns(QWidget* label)
{
    const QImage image = label->grab().toImage();
    const QRgb ground = image.pixel(0, 0);
    int first = image.width(), last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(ProjectMembersTest, AnAddressStartsUnderTheNameInARightToLeftWindow)
{
    window.setLayoutDirection(Qt::RightToLeft);
    open();
    ASSERT_TRUE(waitUntil([&] { return roles().size() == 1; }));
    QWidget* email = section->rows().front()->findChild<QLabel*>(QStringLiteral("secondaryText"));
    ASSERT_NE(email, nullptr);
    const auto [first, last] = inkedColumns(email);
    ASSERT_GE(last, first) << "the address is drawn";
    EXPECT_GT(first, email->width() / 2) << "at the start of the line, on the right";
    EXPECT_GE(last, email->width() - 4);
}

TEST_F(ProjectMembersTest, MembersAreReadAgainAfterASync)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    // Shared meanwhile elsewhere; F5 runs a sync.
    shell.server.shareWith("project", "p1", bo, "viewer");
    await(providers().syncServiceProvider.read().sync());
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList({"Owner", "Viewer"}); }));
}

TEST_F(ProjectMembersTest, AssigneesArePickedAmongTheMembersInTheirOrder)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    std::optional<std::optional<Assignees>> picked;
    pickAssignees(section, providers(), QStringLiteral("p1"), {42})
        .then([&](const std::optional<Assignees>& result) { picked = result; });
    PickAssigneesDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (dialog = openWidget<PickAssigneesDialog>(QStringLiteral("pickAssignees"))); }));
    EXPECT_EQ(dialog->shownIds().size(), 1);
    dialog->setTicked(dialog->shownIds().front(), true);
    dialog->accept();
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }));
    ASSERT_TRUE(picked->has_value());
    EXPECT_EQ((*picked)->second, QStringList{"Ana"}) << "an id no longer among the members is dropped";
}

TEST_F(ProjectMembersTest, WhenTheMembersCannotBeLoadedNoAssigneeCanBePicked)
{
    open();
    ASSERT_TRUE(waitUntil([&] { return roles() == QStringList{"Owner"}; }));
    std::optional<std::optional<Assignees>> picked;
    pickAssignees(section, providers(), QStringLiteral("unknown"), {})
        .then([&](const std::optional<Assignees>& result) { picked = result; });
    ASSERT_TRUE(waitUntil([&] { return picked.has_value(); }, 15000));
    EXPECT_FALSE(picked->has_value());
    EXPECT_EQ(Toast::current(section)->text(),
              providers().localizationProvider.read().l10n().assigneesOffline());
}

} // namespace
} // namespace tavrik::ui
