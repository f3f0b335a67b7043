/*
 * Shows one strip per waiting invitation and sends the user's answers. Changes of the invitations
 * provider lead to redraw(), which compares the list with the one shown last and rebuilds the
 * strips when it differs. A strip's buttons lead to respond(), which touches no widget: it asks
 * the server and then invalidates the provider, so the strips follow the provider's value and not
 * the click. A language change takes the same path through redraw(), with m_built cleared first.
 */
#include "features/sharing/invitations_banner.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/api/api_client.h"
#include "data/sync/sync_service.h"
#include "features/people/people_shapes.h"
#include "features/shared/person_fields.h"
#include "features/shared/icons.h"
#include "platform/continue_on.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace tavrik::ui {

namespace {

// Passed to the sync service's schedule() after an accepted invitation; a declined one schedules
// no sync.
constexpr std::chrono::milliseconds syncDelay{300};

} // namespace

QString invitationText(const Json& invitation, const AppLocalizations& l10n)
{
    // Any role but exactly "editor", a missing one included, reads as viewer, so the text never
    // promises more rights than the server named.
    const QString role = optionalText(invitation, "role") == QStringLiteral("editor") ? l10n.homeRoleEditor()
                                                                                      : l10n.homeRoleViewer();
    return l10n.invitationText(optionalText(invitation, "owner_name").value_or(QStringLiteral("?")),
                               optionalText(invitation, "name").value_or(QString()), role);
}

InvitationsBanner::InvitationsBanner(AppServices& appServices, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
{
    setObjectName(QStringLiteral("invitationsBanner"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    connect(&appServices.invitationsProvider, &ProviderNotifier::changed, this, &InvitationsBanner::redraw);
    // After a language change the invitations still equal m_shown, so redraw() would return early
    // and leave the old texts. Clearing m_built forces the rebuild.
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, [this] {
        m_built = false;
        redraw();
    });
    // With m_built still false this first call runs to the end even for an empty list, which is
    // what hides the empty banner.
    redraw();
}

// Finds the strips by object name among the direct children, so strip() must keep that name and
// redraw() must unparent the old ones.
std::vector<QWidget*> InvitationsBanner::strips() const
{
    std::vector<QWidget*> shown;
    for (QWidget* strip :
         findChildren<QWidget*>(QStringLiteral("invitationStrip"), Qt::FindDirectChildrenOnly))
        shown.push_back(strip);
    return shown;
}

void InvitationsBanner::redraw()
{
    const AsyncValue<std::vector<Json>>& value = m_appServices.invitationsProvider.value();
    // A failed request counts as no invitations.
    const std::vector<Json> invitations = value.hasError() || !value.data ? std::vector<Json>{} : *value.data;
    // An equal list keeps its widgets, so a repeated notification does not replace a button while
    // it is being pressed. Before the first draw m_shown is empty too, hence the separate flag.
    if (m_built && invitations == m_shown)
        return;
    m_built = true;
    m_shown = invitations;
    // strips() returns its own vector, so unparenting inside the loop does not disturb it.
    // Unparenting takes a strip out of strips() at once, while deleteLater() leaves the object
    // alive until control is back in the event loop, in case one of its own signals led here.
    for (QWidget* old : strips()) {
        old->hide();
        old->setParent(nullptr);
        old->deleteLater();
    }
    for (const Json& invitation : invitations)
        layout()->addWidget(strip(invitation));
    // No invitations leave no gap.
    setVisible(!invitations.empty());
}

QWidget* InvitationsBanner::strip(const Json& invitation)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("invitationStrip"));
    strip->setAttribute(Qt::WA_StyledBackground);
    setThemedStyleSheet(strip, [](const AppPalette& colors) {
        return QStringLiteral("#invitationStrip { background: %1; border-radius: 10px; }")
            .arg(colors.accent100.name());
    });
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 8, 8, 8);
    row->setSpacing(10);
    auto* icon = new QLabel(strip);
    const bool project = optionalText(invitation, "kind") == QStringLiteral("project");
    icon->setPixmap(shapePixmap(project ? peopleShape::sharedFolder : peopleShape::people,
                                AppColors::accent700(), 18, devicePixelRatioF()));
    row->addWidget(icon);
    auto* text = new BidiText(invitationText(invitation, l10n), strip);
    text->setObjectName(QStringLiteral("invitationText"));
    text->setMaxLines(2);
    text->setStyleSheet(QStringLiteral("font-size: 12.5px;"));
    row->addWidget(text, 1);
    // Copied into the click handlers: the invitation refers to an element of redraw()'s local
    // list, which is gone by the time of a click.
    const QString id = optionalText(invitation, "id").value_or(QString());
    auto* accept = new QPushButton(l10n.invitationAccept(), strip);
    accept->setObjectName(QStringLiteral("invitationAccept"));
    accept->setCursor(Qt::PointingHandCursor);
    auto* decline = new QPushButton(l10n.invitationDecline(), strip);
    decline->setObjectName(QStringLiteral("invitationDecline"));
    decline->setCursor(Qt::PointingHandCursor);
    row->addWidget(accept);
    row->addWidget(decline);
    connect(accept, &QPushButton::clicked, this, [this, id] { respond(id, true); });
    connect(decline, &QPushButton::clicked, this, [this, id] { respond(id, false); });
    return strip;
}

void InvitationsBanner::respond(const QString& id, bool accept)
{
    // The callbacks hold this pointer and not the banner, and continueOn() gets the services as
    // its context, so nothing below needs the widget to be alive.
    AppServices* appServices = &m_appServices;
    // Shared by both ways to learn that the answer counted: a normal reply, and a failed request
    // after which the invitation is no longer listed.
    const auto answered = [appServices, accept] {
        appServices->invitationsProvider.invalidate();
        if (accept)
            appServices->syncServiceProvider.read().schedule(syncDelay);
    };
    // The answer is followed up even when the home screen has gone meanwhile: the share is made.
    continueOn(appServices, appServices->apiClientProvider.read().respondInvitation(id, accept), answered,
               [appServices, id, answered](std::exception_ptr) {
                   // The server may have taken an answer whose reply was lost: then the invitation no longer
                   // waits. While it still does, or nobody can tell, it stays listed to be answered again.
                   continueOn(
                       appServices, appServices->apiClientProvider.read().invitations(),
                       [id, answered](const std::vector<Json>& waiting) {
                           // For example, accepting "a" fails and the server then lists "b" and
                           // "c": "a" was taken, so the provider is invalidated and a sync
                           // scheduled. If "a" is still listed, nothing changes and its strip
                           // stays.
                           const bool stillWaiting =
                               std::any_of(waiting.begin(), waiting.end(),
                                           [&id](const Json& i) { return optionalText(i, "id") == id; });
                           if (!stillWaiting)
                               answered();
                       },
                       [](std::exception_ptr) {});
               });
}

} // namespace tavrik::ui
