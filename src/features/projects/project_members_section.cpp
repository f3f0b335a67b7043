/*
 * Shows who belongs to a project and lets a user who may manage it add or remove people. The
 * project's members provider is the source of the rows: its changed signal runs refresh, which
 * rebuilds the card from the server's answer and keeps the candidates for the add dialog. Adding
 * and removing do not touch the rows; they send requests and invalidate the provider, and the new
 * list comes back by the same path. The dialog collects ticks in m_order, which the section then
 * sends one after another.
 */
#include "features/projects/project_members_section.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/api/api_client.h"
#include "features/people/person_avatar.h"
#include "features/shared/person_fields.h"
#include "features/project_tasks/assignee_views.h"
#include "features/project_tasks/project_icons.h"
#include "features/project_tasks/project_state.h"
#include "features/projects/confirm_dialog.h"
#include "features/projects/project_sections.h"
#include "features/project_tasks/search_list_dialog.h"
#include "features/shared/icons.h"
#include "features/shared/toast.h"
#include "l10n/gen/app_localizations.h"
#include "data/sync/sync_service.h"
#include "platform/continue_on.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Returns a reference into answer, or to one shared empty array when answer is not an object,
// lacks the key or holds something other than an array there. Callers can loop without further
// checks, but answer must outlive the result.
const Json& listAt(const Json& answer, const char* key)
{
    static const Json empty = Json::array();
    if (!answer.is_object() || !answer.contains(key) || !answer[key].is_array())
        return empty;
    return answer[key];
}

// A member without a role counts as an editor. Other values pass through unchanged, and refresh
// labels unknown ones as editor too.
QString roleOf(const Json& member)
{
    const QString role = textField(member, "role");
    return role.isEmpty() ? QStringLiteral("editor") : role;
}

// Plain text keeps a department name that contains angle brackets from being read as markup.
QLabel* pill(const QString& text, const QColor& ink, const QColor& ground, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("QLabel{border-radius:6px;padding:2px 6px;font-size:10px;font-weight:700;"
                       "color:%1;background:%2;}")
            .arg(ink.name(), ground.name()));
    return label;
}

constexpr int memberAvatarRadius = 16;
constexpr int candidateAvatarRadius = 14;
// The initial of a member's avatar is four fifths of its radius.
constexpr qreal memberLetterScale = 0.8;
// Qt::UserRole holds the user id and Qt::UserRole + 1 the department id, so the name and the
// picture address start at + 2. AddMembersDialog::refresh writes all four.
constexpr int memberNameRole = Qt::UserRole + 2;
constexpr int memberPictureRole = Qt::UserRole + 3;

QString pictureOf(const Json& user)
{
    return optionalText(user, "avatar_url").value_or(QString());
}

// Draws an item's avatar at the end edge of its row.
class AvatarAtEndDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->decorationPosition = QStyleOptionViewItem::Right;
    }
};

// Declared ahead because the two need each other: the function creates a NextMessage, which calls
// the function when its wait is over.
void showAfterCurrentMessage(QWidget* context, const QString& text, TimerFactory& timers);

// Waits for the message on screen to go, then shows the next one.
class NextMessage final : public QObject {
public:
    NextMessage(Toast* shown, QWidget* context, QString text, TimerFactory& timers)
        : QObject(context)
        , m_context(context)
        , m_text(std::move(text))
        , m_timers(timers)
    {
        shown->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            // Removed before the next message starts, so a further Hide of the same toast cannot
            // show the text twice.
            watched->removeEventFilter(this);
            // Goes through the function again instead of showing directly: if another toast has
            // become current by now, the text waits for that one too.
            showAfterCurrentMessage(m_context, m_text, m_timers);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* m_context;
    QString m_text;
    TimerFactory& m_timers;
};

// Shows the message once the one on screen has gone, so that both are read: after a failed add, the
// error first, then how many were added before it.
void showAfterCurrentMessage(QWidget* context, const QString& text, TimerFactory& timers)
{
    if (Toast* shown = Toast::current(context))
        new NextMessage(shown, context, text, timers);
    else
        Toast::show(context, text, {}, Toast::defaultDuration, &timers);
}

} // namespace

// Builds the widgets first and connects afterwards, because refresh and retranslate use them
// without testing the pointers. The closing retranslate also builds the first rows if an answer is
// already there.
ProjectMembersSection::ProjectMembersSection(AppServices& appServices, const QString& projectId,
                                             QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_projectId(projectId)
    , m_pictures(new AvatarPictures(appServices.apiClientProvider.read(), this))
{
    setObjectName(QStringLiteral("projectMembers"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    m_title = sectionTitle(this);
    titleRow->addWidget(m_title, 1);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addMember"));
    m_add->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_add->setAutoRaise(true);
    m_add->setIcon(shapeIcon(projectIcons::personAdd, AppColors::current().accent, 16));
    connect(m_add, &QToolButton::clicked, this, &ProjectMembersSection::showAddDialog);
    titleRow->addWidget(m_add);
    column->addLayout(titleRow);
    m_card = sectionCard(this);
    auto* cardColumn = new QVBoxLayout(m_card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    m_onlyYou = new QLabel(m_card);
    m_onlyYou->setTextFormat(Qt::PlainText);
    m_onlyYou->setObjectName(QStringLiteral("secondaryText"));
    m_onlyYou->setContentsMargins(14, 12, 14, 4);
    cardColumn->addWidget(m_onlyYou);
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(0);
    cardColumn->addLayout(m_rows);
    m_allAdded = new QLabel(m_card);
    m_allAdded->setTextFormat(Qt::PlainText);
    m_allAdded->setWordWrap(true);
    m_allAdded->setObjectName(QStringLiteral("secondaryText"));
    m_allAdded->setContentsMargins(14, 4, 14, 10);
    cardColumn->addWidget(m_allAdded);
    column->addWidget(m_card);
    auto& members = ProjectState::of(appServices).projectMembersProvider(projectId);
    connect(&members, &ProviderNotifier::changed, this, &ProjectMembersSection::refresh);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ProjectMembersSection::retranslate);
    // Members are the server's: asked for again whenever a page shows them, and after every sync, which
    // F5 runs and which brings a change of the user's own role.
    members.invalidate();
    members.value();
    sync::SyncService& syncService = appServices.syncServiceProvider.read();
    connect(&syncService, &sync::SyncService::stateChanged, this, [this, &syncService] {
        if (syncService.state() == sync::SyncState::synced)
            reread();
    });
    retranslate();
}

// Ends in refresh because the role labels and the tooltips of the remove buttons are written while
// the rows are built, and would otherwise stay in the former language.
void ProjectMembersSection::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_title->setText(l10n.membersTitle().toUpper());
    m_add->setText(l10n.membersAdd());
    m_onlyYou->setText(l10n.membersOnlyYou());
    m_allAdded->setText(l10n.membersAllAdded());
    refresh();
}

void ProjectMembersSection::reread()
{
    ProjectState::of(m_appServices).projectMembersProvider(m_projectId).invalidate();
}

// The pointers are good until the next refresh, which deletes the rows they point to.
QList<QWidget*> ProjectMembersSection::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        if (QWidget* widget = m_rows->itemAt(i)->widget())
            found.append(widget);
    }
    return found;
}

// Throws the old rows away and builds them anew from the provider's value, so nothing kept in a
// row widget survives a call.
void ProjectMembersSection::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const auto& value = ProjectState::of(m_appServices).projectMembersProvider(m_projectId).value();
    // takeAt hands over the layout item but not the widget, which belongs to the card. Without
    // deleting both, the old rows would stay on the card.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Without an answer there is nothing to show, not even the title; a reload keeps the last answer.
    if (!value.data) {
        hide();
        return;
    }
    show();
    const Json& answer = *value.data;
    const Json& members = listAt(answer, "members");
    m_candidates = listAt(answer, "candidates");
    // Has to be a real JSON true. get<bool>() throws on another type, so the type is tested first,
    // and a missing or odd value means the user may not manage.
    const bool canManage = answer.is_object() && answer.contains("can_manage") &&
                           answer["can_manage"].is_boolean() && answer["can_manage"].get<bool>();
    // A group can arrive with an empty users list. Two departments with nobody left to add give
    // false here, the same as no groups at all.
    bool anyCandidate = false;
    for (const Json& group : m_candidates)
        anyCandidate = anyCandidate || !listAt(group, "users").empty();
    m_add->setVisible(canManage && anyCandidate);
    m_onlyYou->setVisible(members.size() <= 1);
    // For a manager with no candidates left: with 3 members the add button is hidden and this note
    // is shown; with 1 member m_onlyYou stands alone.
    m_allAdded->setVisible(canManage && !anyCandidate && members.size() >= 2);
    for (const Json& member : members) {
        const Json user = member.is_object() && member.contains("user") ? member["user"] : Json::object();
        auto* row = new QWidget(m_card);
        row->setObjectName(QStringLiteral("memberRow"));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 6, 6);
        line->setSpacing(10);
        auto* avatar = new PersonAvatar(memberAvatarRadius, m_pictures, row);
        avatar->setObjectName(QStringLiteral("memberAvatar"));
        avatar->setLetterScale(memberLetterScale);
        avatar->setPerson(memberDisplayName(user), pictureOf(user));
        line->addWidget(avatar);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new BidiText(memberDisplayName(user), row);
        name->setMaxLines(1);
        name->setObjectName(QStringLiteral("memberName"));
        texts->addWidget(name);
        // An address reads left to right; it still starts under the name in a right-to-left window.
        auto* email = new BidiText(textField(user, "email"), row);
        email->setMaxLines(1);
        email->setObjectName(QStringLiteral("secondaryText"));
        texts->addWidget(email);
        line->addLayout(texts, 1);
        if (member.is_object() && member.contains("department") && member["department"].is_object()) {
            QLabel* department = pill(textField(member["department"], "name"), AppColors::neutral700(),
                                      AppColors::current().fill, row);
            department->setObjectName(QStringLiteral("departmentChip"));
            line->addWidget(department);
        }
        const QString role = roleOf(member);
        QLabel* roleChip = pill(role == u"owner"    ? l10n.memberRoleOwner()
                                : role == u"viewer" ? l10n.memberRoleViewer()
                                                    : l10n.memberRoleEditor(),
                                AppColors::accent700(), AppColors::accent100(), row);
        roleChip->setObjectName(QStringLiteral("roleChip"));
        line->addWidget(roleChip);
        // The owner's row has no remove button, even for a manager. A member whose role is missing
        // gets one, since roleOf turns that into editor.
        if (canManage && role != u"owner") {
            auto* remove = new QToolButton(row);
            remove->setObjectName(QStringLiteral("removeMember"));
            remove->setAutoRaise(true);
            remove->setIcon(makeIcon(Icon::close, AppColors::neutral500(), 18));
            remove->setToolTip(l10n.membersRemove());
            // The member is captured by copy, since the provider's answer may be replaced while
            // the row is on screen.
            connect(remove, &QToolButton::clicked, this, [this, member] { this->remove(member); });
            line->addWidget(remove);
        }
        m_rows->addWidget(row);
    }
}

// Asks first, then sends the request. On success the row goes once the provider has been asked
// again; on failure the list is left alone and a toast gives the reason.
void ProjectMembersSection::remove(const Json& member)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // This copy outlives the clicked row, which a refresh may delete while the question is open,
    // together with the lambda that holds member.
    const Json user = member.is_object() && member.contains("user") ? member["user"] : Json::object();
    QPointer<ProjectMembersSection> self(this);
    askToConfirm(this, l10n, l10n.membersRemove(), l10n.membersRemoveQuestion(memberDisplayName(user)),
                 l10n.membersRemove())
        .then(this, [self, user](bool yes) {
            if (!self || !yes)
                return;
            AppServices& appServices = self->m_appServices;
            const QString projectId = self->m_projectId;
            continueOn(
                self.data(),
                appServices.apiClientProvider.read().removeProjectMember(projectId, integerField(user, "id")),
                [self, &appServices, projectId](const Json&) {
                    ProjectState::of(appServices).projectMembersProvider(projectId).invalidate();
                },
                [self, &appServices](const std::exception_ptr& error) {
                    if (self)
                        Toast::show(self, api::ApiClient::describe(error), {}, Toast::defaultDuration,
                                    &appServices.timers());
                });
        });
}

// open() returns at once, so the outcome comes through the finished signal. The dialog gets its
// own copy of the candidates, and a refresh meanwhile does not change its list.
void ProjectMembersSection::showAddDialog()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* dialog = new AddMembersDialog(l10n, m_candidates, m_appServices.apiClientProvider.read(), window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<ProjectMembersSection> self(this);
    connect(dialog, &QDialog::finished, this, [self, dialog](int result) {
        // Closing deletes the dialog later, through the event loop, so picked() can still be read
        // here.
        if (!self || result != QDialog::Accepted || dialog->picked().empty())
            return;
        self->addAll(dialog->picked());
    });
    dialog->open();
}

// Adds people one at a time: each success starts the next request, and the first failure ends the
// run. With three picked and the second refused, the error shows, the list is read again, the
// count of 1 follows, and the third is never sent.
void ProjectMembersSection::addAll(const std::vector<std::pair<qint64, QString>>& picked)
{
    AppServices& appServices = m_appServices;
    const QString projectId = m_projectId;
    QPointer<ProjectMembersSection> self(this);
    auto added = std::make_shared<int>(0);
    // The function stored here captures this pointer to call itself again, which makes it keep
    // itself alive. Both ways out reset it to break that ring.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    const auto finish = [self, &appServices, projectId, added] {
        // Done after a failure as well, since the people before the failed one are already members
        // on the server.
        ProjectState::of(appServices).projectMembersProvider(projectId).invalidate();
        if (self && *added > 0)
            showAfterCurrentMessage(self, appServices.localizationProvider.read().l10n().membersAdded(*added),
                                    appServices.timers());
    };
    *next = [self, &appServices, projectId, picked, added, next, finish](std::size_t index) {
        if (index >= picked.size()) {
            // Has to run before the reset, which destroys this closure and with it the captured
            // finish.
            finish();
            *next = nullptr;
            return;
        }
        const auto& [userId, department] = picked[index];
        // The services are the context here rather than the section, so the run is not tied to the
        // page staying open.
        continueOn(
            &appServices,
            appServices.apiClientProvider.read().addProjectMember(
                projectId, userId, department.isEmpty() ? std::nullopt : std::optional(department)),
            [next, added, index](const Json&) {
                // Counted first, because the call below may be the last one and read the total in
                // finish.
                ++*added;
                (*next)(index + 1);
            },
            [self, &appServices, next, finish](const std::exception_ptr& error) {
                // The first failure stops the rest: the people after it are not sent.
                if (self)
                    Toast::show(self, api::ApiClient::describe(error), {}, Toast::defaultDuration,
                                &appServices.timers());
                // Comes after the error toast, so showAfterCurrentMessage finds that toast on
                // screen and queues the count behind it.
                finish();
                *next = nullptr;
            });
    };
    (*next)(0);
}

// Keeps l10n by reference, so it must outlive the dialog. m_addButton comes from the layout helper
// and has to be set before refresh, which writes its text through syncTicks.
AddMembersDialog::AddMembersDialog(const AppLocalizations& l10n, Json candidates, api::ApiClient& api,
                                   QWidget* parent)
    : QDialog(parent)
    , m_l10n(l10n)
    , m_candidates(std::move(candidates))
    , m_pictures(new AvatarPictures(api, this))
    , m_search(new QLineEdit(this))
    , m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("addMembersDialog"));
    m_addButton = layOutSearchListDialog(this, l10n, l10n.membersAdd(), m_search, m_list, QString()).accept;
    resize(420, 460);
    m_list->setItemDelegate(new AvatarAtEndDelegate(m_list));
    m_list->setIconSize(QSize(2 * candidateAvatarRadius, 2 * candidateAvatarRadius));
    connect(m_search, &QLineEdit::textChanged, this, &AddMembersDialog::refresh);
    connect(m_pictures, &AvatarPictures::arrived, this, [this](const QString& url) {
        for (int row = 0; row < m_list->count(); ++row) {
            if (m_list->item(row)->data(memberPictureRole).toString() == url)
                showAvatar(m_list->item(row));
        }
    });
    connect(m_list, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        setTicked(item->data(Qt::UserRole).toLongLong(), item->data(Qt::UserRole + 1).toString(),
                  item->checkState() == Qt::Checked);
    });
    refresh();
}

// Keeps one entry for a person, however many rows show them. Ticking 7 and then 9 under A gives
// (7, A), (9, A); ticking 7 again under B turns the first into (7, B) without moving it. Unticking
// any row of 7 removes the entry.
void AddMembersDialog::setTicked(qint64 userId, const QString& departmentId, bool ticked)
{
    auto found = std::find_if(m_order.begin(), m_order.end(),
                              [userId](const auto& pair) { return pair.first == userId; });
    if (ticked && found != m_order.end())
        found->second = departmentId;
    else if (ticked)
        m_order.emplace_back(userId, departmentId);
    else if (found != m_order.end())
        m_order.erase(found);
    syncTicks();
}

// Copies m_order onto the rows and the button. The list's signals are blocked meanwhile, since a
// changed check state would emit itemChanged and lead back into setTicked.
void AddMembersDialog::syncTicks()
{
    // In place: a person listed under two departments is ticked in both rows.
    const QSignalBlocker quiet(m_list);
    for (int row = 0; row < m_list->count(); ++row) {
        QListWidgetItem* item = m_list->item(row);
        // Headers carry no flags, and setting a check state on one would give it a check box.
        if (!(item->flags() & Qt::ItemIsUserCheckable))
            continue;
        const qint64 id = item->data(Qt::UserRole).toLongLong();
        const bool ticked =
            std::any_of(m_order.begin(), m_order.end(), [id](const auto& p) { return p.first == id; });
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    // Counts m_order, not the rows, so ticked people hidden by the current search are included.
    m_addButton->setText(m_l10n.membersAddCount(int(m_order.size())));
    m_addButton->setEnabled(!m_order.empty());
}

void AddMembersDialog::refresh()
{
    // Case and outer spaces do not matter: " AB " matches both "Abc" and "cab".
    const QString query = m_search->text().trimmed().toLower();
    const QSignalBlocker quiet(m_list);
    // Clearing loses the check marks but not the choice: m_order holds it, and syncTicks at the
    // end puts the marks back.
    m_list->clear();
    for (const Json& group : m_candidates) {
        const Json department =
            group.is_object() && group.contains("department") ? group["department"] : Json::object();
        const QString departmentId = textField(department, "id");
        // Collected before anything is inserted, so a department without a match gets no header.
        std::vector<Json> matching;
        for (const Json& user : listAt(group, "users")) {
            const QString name = memberDisplayName(user).toLower();
            const QString email = textField(user, "email").toLower();
            if (query.isEmpty() || name.contains(query) || email.contains(query))
                matching.push_back(user);
        }
        if (matching.empty())
            continue;
        auto* header = new QListWidgetItem(textField(department, "name"), m_list);
        header->setFlags(Qt::NoItemFlags);
        QFont font = header->font();
        font.setBold(true);
        header->setFont(font);
        for (const Json& user : matching) {
            const QString email = textField(user, "email");
            const QString name = memberDisplayName(user);
            auto* item = new QListWidgetItem(email.isEmpty() ? name : name + u'\n' + email, m_list);
            const qint64 id = integerField(user, "id");
            item->setData(Qt::UserRole, id);
            item->setData(Qt::UserRole + 1, departmentId);
            item->setData(memberNameRole, name);
            item->setData(memberPictureRole, pictureOf(user));
            // Reads the name and picture roles set just above, so it cannot move before them.
            showAvatar(item);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    syncTicks();
}

// Called when a row is built and again when its picture arrives, so it works from the item's own
// data. The pixel ratio keeps the drawing sharp on scaled screens.
void AddMembersDialog::showAvatar(QListWidgetItem* item)
{
    const QImage picture = m_pictures->picture(item->data(memberPictureRole).toString());
    item->setIcon(QIcon(avatarPixmap(item->data(memberNameRole).toString(), picture, candidateAvatarRadius,
                                     devicePixelRatioF(), memberLetterScale)));
}

} // namespace tavrik::ui
