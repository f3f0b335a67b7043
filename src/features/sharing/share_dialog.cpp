/*
 * Lets the user invite people to one list or project, and see, change or take back access already
 * given. Clicks and drop-down choices go to the ShareController; its changed signal leads to
 * redraw(), which brings the widgets in line with the controller's state. The rows of people and
 * of shares are rebuilt only when the data compared for them differs, so a redraw for the busy
 * flag alone keeps them. The height is fitted on the next turn of the event loop.
 * showShareDialog() opens the dialog without blocking and reports its end through a future.
 */
#include "features/sharing/share_dialog.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/api/api_client.h"
#include "features/people/people_shapes.h"
#include "features/people/person_avatar.h"
#include "features/shared/person_fields.h"
#include "features/shared/icons.h"
#include "features/shared/progress_circle.h"
#include "features/shared/title_bar.h"
#include "features/sharing/share_controller.h"
#include "features/sharing/share_people.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Width of the content without its side margins; the constructor adds 24 pixels on each side.
constexpr int shareContentWidth = 440;
constexpr int sharePersonRadius = 14;
// The dialog grows with its content up to this share of the window, then scrolls.
constexpr double shareDialogMaxHeightShare = 0.9;
// The height limit when the dialog has no parent whose window it could take a share of.
constexpr int fallbackHeight = 640;
// The dialog gets no lower than this, unless the limit itself is smaller; see fitHeight().
constexpr int leastHeight = 240;
// The role the server holds for a share row, beside the drop-down that may show another for a moment.
constexpr const char* heldRoleProperty = "heldRole";
const QString shareSeparator = QStringLiteral(" · ");

// Turns pixels into points at 96 dots per inch, so 12.5 pixels become 9.375 points. The family
// comes from base, but the weight does not: it goes back to normal when none is given.
QFont fontOfPixels(const QFont& base, qreal pixels, int weight = QFont::Normal)
{
    QFont font = base;
    font.setPointSizeF(pixels * 72.0 / 96.0);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Plain text is set because a QLabel otherwise guesses the format: a department name or a server
// message with tags in it would be laid out as markup instead of shown as it is.
QLabel* sharePlainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Replaces what a box of rows shows. The old rows may be the sender of the signal that led here: they
// go once it has returned.
void clearRows(QWidget* box)
{
    // findChildren returns a list of its own, so taking rows out of the box does not upset the
    // loop. A row without a parent has left the box's layout, and later searches of the box do not
    // find it, although it exists until the event loop deletes it.
    for (QWidget* row : box->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        row->hide();
        row->setParent(nullptr);
        row->deleteLater();
    }
}

// A missing or unknown status reads as pending.
QString shareStatusText(const Json& share, const AppLocalizations& l10n)
{
    const QString status = optionalText(share, "status").value_or(QString());
    if (status == u"accepted")
        return l10n.shareHasAccess();
    if (status == u"declined")
        return l10n.shareDeclined();
    return l10n.sharePending();
}

// A whole row that reacts to a click and to Enter or Space, its children only drawn.
class PersonButton final : public QPushButton {
public:
    explicit PersonButton(QWidget* parent)
        : QPushButton(parent)
    {
        setObjectName(QStringLiteral("sharePerson"));
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        setStyleSheet(QStringLiteral("QPushButton#sharePerson { text-align: left; border: none; padding: 0; "
                                     "min-height: 44px; }"));
    }
};

} // namespace

// Builds the fixed widgets once, connects them, draws the state before any data and only then asks
// for shares and people. The controller and m_pictures are children of the dialog and go with it;
// appServices is kept by reference and has to outlive it.
ShareDialog::ShareDialog(AppServices& appServices, const QString& name, const std::optional<QString>& listId,
                         const std::optional<QString>& projectId, QWidget* parent)
    : QDialog(parent)
    , m_appServices(appServices)
    , m_controller(new ShareController(appServices.apiClientProvider.read(), listId, projectId, this))
    , m_pictures(new AvatarPictures(appServices.apiClientProvider.read(), this))
{
    setObjectName(QStringLiteral("shareDialog"));
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    setWindowTitle(l10n.shareTitle(name));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    outer->addWidget(scroll);
    auto* content = new QWidget(scroll);
    m_content = content;
    auto* body = new QVBoxLayout(content);
    body->setContentsMargins(24, 20, 24, 20);
    body->setSpacing(10);
    scroll->setWidget(content);
    // 440 plus two margins of 24 makes 488. The scroll area asks for 504, which leaves 16 for a
    // vertical scroll bar; without that the bar could cover content that has no horizontal bar to
    // reach it by.
    content->setFixedWidth(shareContentWidth + 48);
    scroll->setMinimumWidth(shareContentWidth + 48 + 16);

    // The dialog's own gaps frame its title row.
    auto* titleBar = new TitleBar(appServices.localizationProvider.read(), content, {0, 0, 0});
    QHBoxLayout* titleRow = titleBar->row();
    m_title = new BidiText(l10n.shareTitle(name), titleBar);
    m_title->setObjectName(QStringLiteral("shareTitle"));
    m_title->setMaxLines(1);
    m_title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700;"));
    titleRow->addWidget(m_title, 1);
    m_close = new QToolButton(titleBar);
    m_close->setObjectName(QStringLiteral("shareClose"));
    m_close->setIcon(makeIcon(Icon::close, AppColors::neutral700(), 18));
    m_close->setAutoRaise(true);
    m_close->setToolTip(l10n.close());
    m_close->setAccessibleName(l10n.close());
    m_close->setCursor(Qt::PointingHandCursor);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    body->addWidget(titleBar);

    auto* explanation = sharePlainLabel(l10n.shareExplanation(), content);
    explanation->setWordWrap(true);
    explanation->setFont(fontOfPixels(explanation->font(), 12.5));
    explanation->setStyleSheet(QStringLiteral("line-height: 140%;"));
    body->addWidget(explanation);

    auto* inputRow = new QHBoxLayout;
    inputRow->setSpacing(8);
    m_input = new QLineEdit(content);
    m_input->setObjectName(QStringLiteral("shareInput"));
    m_input->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText |
                                 Qt::ImhNoAutoUppercase);
    new AutoDirection(m_input);
    inputRow->addWidget(m_input, 1);
    m_role = roleBox(m_controller->newRole(), content);
    m_role->setObjectName(QStringLiteral("shareNewRole"));
    inputRow->addWidget(m_role);
    m_invite = new QToolButton(content);
    m_invite->setObjectName(QStringLiteral("shareInvite"));
    m_invite->setIcon(shapeIcon(peopleShape::send, AppColors::accent700(), 20));
    m_invite->setIconSize(QSize(20, 20));
    m_invite->setAutoRaise(true);
    m_invite->setToolTip(l10n.shareInvite());
    m_invite->setAccessibleName(l10n.shareInvite());
    m_invite->setCursor(Qt::PointingHandCursor);
    m_invite->setFixedSize(36, 36);
    // Lies on the button outside any layout: 16 wide in 36 gives an offset of 10 both ways.
    // redraw() shows it in place of the icon.
    m_inviteSpinner = new ProgressCircle(16, m_invite);
    m_inviteSpinner->move((36 - 16) / 2, (36 - 16) / 2);
    inputRow->addWidget(m_invite);
    body->addLayout(inputRow);

    m_suggestions = new QWidget(content);
    m_suggestions->setObjectName(QStringLiteral("shareSuggestions"));
    // Passing the box to the constructor installs the layout, so it is reached through layout()
    // from here on.
    new QVBoxLayout(m_suggestions);
    m_suggestions->layout()->setContentsMargins(0, 0, 0, 0);
    m_suggestions->layout()->setSpacing(0);
    body->addWidget(m_suggestions);
    m_groups = new QWidget(content);
    m_groups->setObjectName(QStringLiteral("shareGroups"));
    new QVBoxLayout(m_groups);
    m_groups->layout()->setContentsMargins(0, 0, 0, 0);
    m_groups->layout()->setSpacing(0);
    body->addWidget(m_groups);

    m_error = sharePlainLabel(QString(), content);
    m_error->setObjectName(QStringLiteral("shareError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(errorRed.name()));
    body->addWidget(m_error);
    m_spinner = new ProgressCircle(24, content);
    body->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_nobody = sharePlainLabel(l10n.shareNobody(), content);
    m_nobody->setObjectName(QStringLiteral("shareNobody"));
    setThemedStyleSheet(m_nobody, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    body->addWidget(m_nobody);
    m_shares = new QWidget(content);
    m_shares->setObjectName(QStringLiteral("shareRows"));
    new QVBoxLayout(m_shares);
    m_shares->layout()->setContentsMargins(0, 0, 0, 0);
    m_shares->layout()->setSpacing(0);
    body->addWidget(m_shares);
    // Takes up spare height, so the rows stay at the top when the content is lower than the
    // dialog.
    body->addStretch(1);

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // Typing only redraws: the suggestions are picked from the people the controller already
    // holds.
    connect(m_input, &QLineEdit::textChanged, this, &ShareDialog::redraw);
    connect(m_input, &QLineEdit::returnPressed, this, [this] { m_controller->invite(m_input->text()); });
    connect(m_invite, &QToolButton::clicked, this, [this] { m_controller->invite(m_input->text()); });
    // activated reports the user's choices only, so the setCurrentIndex() call in redraw() does
    // not come back here as a new role.
    connect(m_role, &QComboBox::activated, this, [this](int index) {
        const QVariant value = m_role->itemData(index);
        m_controller->setNewRole(value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    // Clearing a filled input emits textChanged and so redraws, which brings the department groups
    // back in place of the suggestions.
    connect(m_controller, &ShareController::inputCleared, m_input, &QLineEdit::clear);
    connect(m_controller, &ShareController::changed, this, &ShareDialog::redraw);
    // The dialog object can outlast its closing for a moment, so the controller is told at once
    // and not when it is destroyed.
    connect(this, &QDialog::finished, m_controller, &ShareController::close);
    // Drawn before the requests, so the dialog starts with its spinner and with the error and
    // nobody lines hidden.
    redraw();
    m_controller->load();
    m_controller->loadPeople();
}

ShareDialog::~ShareDialog() = default;

// Keeps the role values as item data beside the translated labels. For an unknown or empty role
// findData gives -1, which is raised to 0: the box then shows editor.
QComboBox* ShareDialog::roleBox(const QString& role, QWidget* parent)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* box = new QComboBox(parent);
    box->addItem(l10n.homeRoleEditor(), QStringLiteral("editor"));
    box->addItem(l10n.homeRoleViewer(), QStringLiteral("viewer"));
    box->setCurrentIndex(std::max(0, box->findData(role)));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

// Runs on each change of the controller and of the typed text. It may only read the controller: a
// call from here that made it emit changed would lead straight back.
void ShareDialog::redraw()
{
    const ShareController& state = *m_controller;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_input->setPlaceholderText(state.people().empty() ? l10n.shareHintExample() : l10n.shareHintPeople());
    m_role->setCurrentIndex(std::max(0, m_role->findData(state.newRole())));
    m_invite->setEnabled(!state.isBusy());
    // The icon is emptied while busy because the spinner sits on the same spot.
    m_invite->setIcon(state.isBusy() ? QIcon() : shapeIcon(peopleShape::send, AppColors::accent700(), 20));
    m_inviteSpinner->setVisible(state.isBusy());
    m_error->setText(state.error().value_or(QString()));
    m_error->setVisible(state.error().has_value());
    // Absent shares without an error mean that the first list is still awaited. A list that has
    // arrived empty shows the nobody line instead.
    m_spinner->setVisible(!state.shares() && !state.error());
    m_nobody->setVisible(state.shares() && state.shares()->empty());
    redrawPeople();
    redrawShares();
    // New rows are laid out at the next turn of the event loop.
    QTimer::singleShot(0, this, &ShareDialog::fitHeight);
}

// Only the height follows the content; the width stays. Under a window 800 high the limit is 720:
// content of 500 gives 502, while content of 900 gives 720 and scrolls.
void ShareDialog::fitHeight()
{
    const int limit =
        parentWidget() ? int(parentWidget()->window()->height() * shareDialogMaxHeightShare) : fallbackHeight;
    // std::clamp needs a lower bound that is not above the upper one. Under a window 200 high the
    // limit is 180, so the floor of 240 gives way to 180.
    resize(width(), std::clamp(m_content->sizeHint().height() + 2, std::min(leastHeight, limit), limit));
}

// Shows suggestions while something is typed, and otherwise the departments, once the first list
// of shares is there. The two areas are never visible together.
void ShareDialog::redrawPeople()
{
    const ShareController& state = *m_controller;
    const QString typed = m_input->text().trimmed();
    const std::vector<Json> available = state.available();
    // What is compared to decide on a rebuild: the typed text, the number of shares and the ids on
    // offer. With "an" typed, two shares and people 7 and 9, the key is an, 2, 7 and 9 on lines of
    // their own. The second line is blank before the first list and 0 for an empty one, so the
    // arrival of the list is enough to build the groups.
    QString key = typed + u'\n' + (state.shares() ? QString::number(state.shares()->size()) : QString());
    for (const Json& person : available)
        key += u'\n' + QString::number(integerAt(person, "id", 0));
    if (key != m_shownPeopleKey) {
        m_shownPeopleKey = key;
        clearRows(m_suggestions);
        clearRows(m_groups);
        // Yields nobody for an empty text, so this box stays bare while the groups are shown.
        for (const Json& person : shareSuggestions(available, typed))
            m_suggestions->layout()->addWidget(personRow(person, m_suggestions));
        if (typed.isEmpty() && state.shares()) {
            const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
            for (const PeopleGroup& group : shareGroups(available)) {
                auto* header = sharePlainLabel(
                    group.department.isEmpty() ? l10n.shareOtherPeople() : group.department, m_groups);
                header->setObjectName(QStringLiteral("shareGroupHeader"));
                QFont font = fontOfPixels(header->font(), 11, QFont::Bold);
                font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
                header->setFont(font);
                header->setContentsMargins(0, 10, 0, 2);
                m_groups->layout()->addWidget(header);
                for (const Json& person : group.people)
                    m_groups->layout()->addWidget(personRow(person, m_groups));
            }
        }
    }
    m_suggestions->setVisible(!typed.isEmpty());
    m_groups->setVisible(typed.isEmpty() && state.shares());
    // Stands outside the key check because the busy flag is not part of the key: kept rows need
    // the update as much as new ones.
    for (QWidget* box : {m_suggestions, m_groups})
        for (auto* row : box->findChildren<PersonButton*>(QString(), Qt::FindDirectChildrenOnly))
            row->setEnabled(!state.isBusy());
}

// The button carries a layout of its own with picture, name, address and add icon. A missing name
// or address is shown as empty text.
QWidget* ShareDialog::personRow(const Json& person, QWidget* parent)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* row = new PersonButton(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(10);
    const QString name = optionalText(person, "name").value_or(QString());
    auto* avatar = new PersonAvatar(sharePersonRadius, m_pictures, row);
    avatar->setPerson(name, optionalText(person, "avatar_url").value_or(QString()));
    layout->addWidget(avatar);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto* title = new BidiText(name, row);
    title->setMaxLines(1);
    texts->addWidget(title);
    auto* subtitle = new BidiText(
        optionalText(person, "email").value_or(QString()) + shareSeparator + l10n.shareTapToAdd(), row);
    subtitle->setMaxLines(1);
    subtitle->setFont(fontOfPixels(subtitle->font(), 11));
    setThemedStyleSheet(subtitle, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);
    auto* add = new QLabel(row);
    add->setPixmap(shapePixmap(peopleShape::personAdd, AppColors::accent700(), 20, devicePixelRatioF()));
    layout->addWidget(add);
    // Lets the mouse reach the button through the picture and the texts. It has to come after the
    // last child is made, as it covers only those that exist by now.
    for (QWidget* child : row->findChildren<QWidget*>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The handler holds its own copy of the person: the list this row is made from is gone once
    // redrawPeople() returns.
    connect(row, &QPushButton::clicked, this, [this, person] { m_controller->addPerson(person); });
    return row;
}

// Rebuilds all rows when the controller's list differs from the one last drawn. On opening both
// are absent, so no row is made until the first list arrives.
void ShareDialog::redrawShares()
{
    const std::optional<std::vector<Json>>& shares = m_controller->shares();
    if (shares == m_shownShares) {
        // A refused change leaves the shares as they were: each drop-down shows the role held again.
        if (!m_controller->isBusy()) {
            // While busy, the user's choice is left standing. A held role that the box does not
            // know becomes editor, as in roleBox().
            for (auto* role : m_shares->findChildren<QComboBox*>(QStringLiteral("shareRowRole")))
                role->setCurrentIndex(std::max(0, role->findData(role->property(heldRoleProperty))));
        }
        return;
    }
    // A copy, because shares refers to the controller's own list: a reference kept here would
    // always compare equal to it.
    m_shownShares = shares;
    clearRows(m_shares);
    for (const Json& share : shares.value_or(std::vector<Json>{}))
        m_shares->layout()->addWidget(shareRow(share, m_shares));
}

QWidget* ShareDialog::shareRow(const Json& share, QWidget* parent)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("shareRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 0, 6);
    layout->setSpacing(10);
    // Declined shares get the same icon as pending ones; the status text tells them apart.
    const bool accepted = optionalText(share, "status") == QStringLiteral("accepted");
    auto* icon = new QLabel(row);
    icon->setObjectName(accepted ? QStringLiteral("shareAccepted") : QStringLiteral("sharePendingIcon"));
    icon->setPixmap(shapePixmap(accepted ? peopleShape::person : peopleShape::mailUnread,
                                accepted ? AppColors::accent700() : AppColors::neutral500(), 22,
                                devicePixelRatioF()));
    layout->addWidget(icon);

    const QString email = optionalText(share, "email").value_or(QString());
    const std::optional<QString> userName = optionalText(share, "user_name");
    auto* texts = new QVBoxLayout;
    texts->setSpacing(0);
    // With a user name, the title is that name and the line below reads address, separator,
    // status. Without one the address moves up into the title and the status stands alone below.
    auto* title = new BidiText(userName.value_or(email), row);
    title->setObjectName(QStringLiteral("shareRowTitle"));
    title->setMaxLines(1);
    texts->addWidget(title);
    auto* subtitle =
        new BidiText((userName ? email + shareSeparator : QString()) + shareStatusText(share, l10n), row);
    subtitle->setObjectName(QStringLiteral("shareRowStatus"));
    subtitle->setMaxLines(1);
    subtitle->setFont(fontOfPixels(subtitle->font(), 11));
    setThemedStyleSheet(subtitle, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    texts->addWidget(subtitle);
    layout->addLayout(texts, 1);

    const QString id = optionalText(share, "id").value_or(QString());
    QComboBox* role = roleBox(optionalText(share, "role").value_or(QString()), row);
    role->setObjectName(QStringLiteral("shareRowRole"));
    // Lets redrawShares() put the drop-down back without looking up the share.
    role->setProperty(heldRoleProperty, optionalText(share, "role").value_or(QString()));
    layout->addWidget(role);
    // The handler names the share by id, so it does not depend on the share object it was built
    // from. The role pointer is the sender of this signal and therefore exists whenever the
    // handler runs.
    connect(role, &QComboBox::activated, this, [this, role, id](int index) {
        const QVariant value = role->itemData(index);
        m_controller->changeRole(id, value.isValid() ? std::optional(value.toString()) : std::nullopt);
    });
    auto* remove = new QToolButton(row);
    remove->setObjectName(QStringLiteral("shareRowRemove"));
    remove->setIcon(shapeIcon(peopleShape::personRemove, AppColors::neutral700(), 20));
    remove->setAutoRaise(true);
    remove->setToolTip(l10n.shareRemoveAccess());
    remove->setAccessibleName(l10n.shareRemoveAccess());
    remove->setCursor(Qt::PointingHandCursor);
    layout->addWidget(remove);
    connect(remove, &QToolButton::clicked, this, [this, id] { m_controller->remove(id); });
    return row;
}

QFuture<void> showShareDialog(QWidget* context, AppServices& appServices, const QString& name,
                              const std::optional<QString>& listId, const std::optional<QString>& projectId)
{
    // Shared with the handler below, which is needed long after this call returns. If the dialog
    // is destroyed without having sent finished, the last owner goes with it, and QPromise then
    // cancels the future instead of leaving it open.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* dialog =
        new ShareDialog(appServices, name, listId, projectId, context ? context->window() : nullptr);
    // The dialog deletes itself after closing, which also covers a null context, where no parent
    // would do it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Connected after the constructor's own handler for finished, so the controller is already
    // closed when the future finishes.
    QObject::connect(dialog, &QDialog::finished, dialog, [promise](int) { promise->finish(); });
    // Unlike exec(), open() starts no event loop of its own, so the caller gets the future while
    // the dialog is still showing.
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
