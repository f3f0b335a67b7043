/*
 * Lets the user choose a project task's assignees and shows them as chips. The field passes its
 * current ids to the picker function, which waits for the project's members, opens the dialog with
 * those ids ticked and completes a future with the choice or with nothing. The dialog keeps its
 * ticks in a set of ids apart from the list rows, because the rows are thrown away and rebuilt on
 * each search. Ids and names travel as two parallel lists, and an index means the same person in
 * both.
 */
#include "features/project_tasks/assignee_views.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/api/api_client.h"
#include "features/people/person_avatar.h"
#include "features/shared/person_fields.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/project_state.h"
#include "features/project_tasks/search_list_dialog.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>

namespace tavrik::ui {

namespace {

constexpr int pickerAvatarRadius = 14;
// Qt::UserRole itself holds the member's id, so the extra roles start one above it.
constexpr int nameRole = Qt::UserRole + 1;
constexpr int pictureRole = Qt::UserRole + 2;
// The chips' avatars, 20 across.
constexpr int chipAvatarRadius = 10;

} // namespace

QString memberDisplayName(const Json& user)
{
    for (const char* key : {"name", "username", "email"}) {
        if (const std::optional<QString> text = optionalText(user, key))
            return *text;
    }
    return {};
}

PickAssigneesDialog::PickAssigneesDialog(const AppLocalizations& l10n, std::vector<Json> members,
                                         const QList<qint64>& assigned, api::ApiClient& api, QWidget* parent)
    : QDialog(parent)
    , m_members(std::move(members))
    , m_pictures(new AvatarPictures(api, this))
    , m_picked(assigned.begin(), assigned.end())
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("pickAssignees"));
    const SearchListButtons buttons =
        layOutSearchListDialog(this, l10n, l10n.assigneesTitle(), m_search, m_list, l10n.save());
    buttons.cancel->setObjectName(QStringLiteral("cancelButton"));
    resize(400, 420);
    m_list->setIconSize(QSize(2 * pickerAvatarRadius, 2 * pickerAvatarRadius));
    connect(m_search, &QLineEdit::textChanged, this, &PickAssigneesDialog::refresh);
    // Several rows may share an address, so the loop doesn't stop at the first match. Rows hidden
    // by the search need nothing here: they are created anew when they match again and then take
    // the picture already kept.
    connect(m_pictures, &AvatarPictures::arrived, this, [this](const QString& url) {
        for (int row = 0; row < m_list->count(); ++row) {
            if (m_list->item(row)->data(pictureRole).toString() == url)
                showAvatar(m_list->item(row));
        }
    });
    // This also fires when showAvatar sets an icon. The check state is unchanged then, so the set
    // stays as it was.
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        if (item->checkState() == Qt::Checked)
            m_picked.insert(id);
        else
            m_picked.remove(id);
    });
    refresh();
}

void PickAssigneesDialog::refresh()
{
    const QString query = m_search->text().trimmed().toLower();
    // Without the blocker, storing the id on a new row would fire itemChanged before the row has a
    // check state. The handler would read it as unchecked and remove the id from m_picked, so the
    // tick would be lost before it is looked up below.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (const Json& member : m_members) {
        const QString name = memberDisplayName(member);
        const QString email = textField(member, "email");
        // An empty query keeps everyone. A member skipped here keeps their place in m_picked, so
        // searching never changes the choice.
        if (!query.isEmpty() && !name.toLower().contains(query) && !email.toLower().contains(query))
            continue;
        auto* item = new QListWidgetItem(email.isEmpty() ? name : name + QLatin1Char('\n') + email, m_list);
        const qint64 id = integerField(member, "id");
        item->setData(Qt::UserRole, id);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(m_picked.contains(id) ? Qt::Checked : Qt::Unchecked);
        item->setData(nameRole, name);
        item->setData(pictureRole, optionalText(member, "avatar_url").value_or(QString()));
        showAvatar(item);
    }
}

// Called once when the row is made and again when its picture arrives. The first call may start
// the download and draws the initial meanwhile.
void PickAssigneesDialog::showAvatar(QListWidgetItem* item)
{
    const QImage picture = m_pictures->picture(item->data(pictureRole).toString());
    item->setIcon(QIcon(
        avatarPixmap(item->data(nameRole).toString(), picture, pickerAvatarRadius, devicePixelRatioF())));
}

QList<qint64> PickAssigneesDialog::shownIds() const
{
    QList<qint64> ids;
    for (int row = 0; row < m_list->count(); ++row)
        ids.append(m_list->item(row)->data(Qt::UserRole).toLongLong());
    return ids;
}

// Reaches only rows the current search shows; an id without a row is ignored. The change gets into
// m_picked through the itemChanged handler, not directly.
void PickAssigneesDialog::setTicked(qint64 id, bool ticked)
{
    for (int row = 0; row < m_list->count(); ++row) {
        if (m_list->item(row)->data(Qt::UserRole).toLongLong() == id)
            m_list->item(row)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

// Hides QDialog::result(), which returns the accept or reject code. Walking the members rather
// than the set gives a stable order and drops ids that belong to no member: with members 3, 5, 8
// and ticks 8, 3, 12 the ids are 3, 8.
Assignees PickAssigneesDialog::result() const
{
    Assignees picked;
    for (const Json& member : m_members) {
        const qint64 id = integerField(member, "id");
        if (!m_picked.contains(id))
            continue;
        picked.first.append(id);
        picked.second.append(memberDisplayName(member));
    }
    return picked;
}

QFuture<std::optional<Assignees>> pickAssignees(QWidget* context, AppServices& appServices,
                                                const QString& projectId, const QList<qint64>& current)
{
    // Shared because the callbacks below finish it after this function has returned.
    auto promise = std::make_shared<QPromise<std::optional<Assignees>>>();
    promise->start();
    // Goes null if the widget is destroyed while the members load, and is checked before the toast
    // and before the dialog use it.
    QPointer<QWidget> caller(context);
    AppServices* container = &appServices;
    auto& members = ProjectState::of(appServices).projectMembersProvider(projectId);
    // Members already fetched are used as they are; a fetch that failed is tried once more.
    if (members.value().hasError())
        members.invalidate();
    members.whenReady(context, [promise, caller, container, current](const AsyncValue<Json>& value) {
        const AppLocalizations& l10n = container->localizationProvider.read().l10n();
        if (value.hasError() || !value.data) {
            if (caller)
                Toast::show(caller, l10n.assigneesOffline(), {}, Toast::defaultDuration,
                            &container->timers());
            promise->addResult(std::nullopt);
            promise->finish();
            return;
        }
        // Each entry wraps the person in a "user" object. Entries without one are skipped, and an
        // answer of another shape leaves the list empty.
        std::vector<Json> users;
        const Json& answer = *value.data;
        if (answer.is_object() && answer.contains("members") && answer["members"].is_array()) {
            for (const Json& member : answer["members"]) {
                if (member.is_object() && member.contains("user"))
                    users.push_back(member["user"]);
            }
        }
        if (!caller) {
            promise->addResult(std::nullopt);
            promise->finish();
            return;
        }
        auto* dialog = new PickAssigneesDialog(l10n, users, current, container->apiClientProvider.read(),
                                               caller->window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // The choice is read while the dialog still exists; closing it by any way other than
        // accepting gives no value.
        QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise](int result) {
            promise->addResult(result == QDialog::Accepted ? std::optional(dialog->result()) : std::nullopt);
            promise->finish();
        });
        // Returns at once, unlike exec(), so the result comes only through the finished signal.
        dialog->open();
    });
    return promise->future();
}

// onChanged is called without a check, so it must hold a callable.
AssigneeField::AssigneeField(AppServices& appServices, const QString& projectId, Changed onChanged,
                             QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_projectId(projectId)
    , m_onChanged(std::move(onChanged))
    , m_flow(new FlowLayout(this, 0, 6, 6))
{
    setObjectName(QStringLiteral("assigneeField"));
    rebuild();
}

// Doesn't call m_onChanged, so a caller can load a task without it counting as an edit; removeAt
// and assign report their changes themselves.
void AssigneeField::setAssignees(const QList<qint64>& ids, const QStringList& names)
{
    m_ids = ids;
    m_names = names;
    rebuild();
}

void AssigneeField::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    rebuild();
}

void AssigneeField::removeAt(int index)
{
    // The index has to fit both lists, since removing from only one would pair later ids with the
    // wrong names. With ids 4, 7, 9 and names A, B, C, index 1 leaves 4, 9 and A, C.
    if (index < 0 || index >= m_ids.size() || index >= m_names.size())
        return;
    m_ids.removeAt(index);
    m_names.removeAt(index);
    rebuild();
    m_onChanged(m_ids, m_names);
}

void AssigneeField::assign()
{
    QPointer<AssigneeField> self(this);
    pickAssignees(this, m_appServices, m_projectId, m_ids)
        .then(this, [self](const std::optional<Assignees>& picked) {
            // No value means nothing was chosen, and the present assignees stay. An accepted empty
            // choice is a value and clears them.
            if (!self || !picked)
                return;
            self->setAssignees(picked->first, picked->second);
            self->m_onChanged(self->m_ids, self->m_names);
        });
}

void AssigneeField::rebuild()
{
    while (QLayoutItem* item = m_flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    for (int i = 0; i < m_names.size(); ++i) {
        auto* chip = new QToolButton(this);
        chip->setObjectName(QStringLiteral("assigneeChip"));
        chip->setProperty("chip", true);
        chip->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Only names are known here, not picture addresses, so a chip shows the initial alone.
        chip->setIcon(QIcon(avatarPixmap(m_names[i], QImage(), chipAvatarRadius, devicePixelRatioF())));
        // A button takes a single ampersand as a shortcut mark, so "R&D" is passed as "R&&D" to be
        // shown as written.
        chip->setText(QString(m_names[i]).replace(QLatin1Char('&'), QStringLiteral("&&")) +
                      (m_readOnly ? QString() : QStringLiteral("  ✕")));
        chip->setEnabled(!m_readOnly);
        // The captured index stays right because each change to the lists rebuilds the chips.
        connect(chip, &QToolButton::clicked, this, [this, i] { removeAt(i); });
        m_flow->addWidget(chip);
    }
    // Read-only mode acts through the buttons alone: chips are disabled and this one is left out,
    // while removeAt and assign don't check the flag.
    if (!m_readOnly) {
        auto* assign = new QToolButton(this);
        assign->setObjectName(QStringLiteral("assignButton"));
        assign->setProperty("chip", true);
        assign->setCursor(Qt::PointingHandCursor);
        assign->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        assign->setIcon(shapeIcon(projectIcons::personAdd, AppColors::accent700(), 18));
        assign->setText(l10n.assigneesAssign());
        connect(assign, &QToolButton::clicked, this, &AssigneeField::assign);
        m_flow->addWidget(assign);
    }
}

} // namespace tavrik::ui
