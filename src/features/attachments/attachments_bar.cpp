/*
 * Shows the attachments of a task or note as a flowing line of chips, followed by the Attach
 * button or, during work, a spinner. Menu entries and chip clicks are passed to the controller,
 * which reports back through three signals: a changed list rebuilds the line, a changed busy state
 * swaps button and spinner, and a message becomes a toast. File and link prompts answer later, so
 * their callbacks guard against the bar being gone by then. Chips are matched to attachments by id
 * across rebuilds.
 */
#include "features/attachments/attachments_bar.h"

#include "core/app_services.h"
#include "core/links/open_link.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/attachments/attachment_chip.h"
#include "features/attachments/attachment_icons.h"
#include "features/attachments/attachment_image_viewer.h"
#include "features/attachments/attachment_rules.h"
#include "features/attachments/attachments_controller.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/shared/progress_circle.h"
#include "features/shared/prompt_text.h"
#include "features/shared/toast.h"

#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

namespace tavrik::ui {

namespace {

constexpr int chipSpacing = 6;
constexpr int lineSpacing = 4;
constexpr int spinnerSize = 18;

} // namespace

// Hands the real file dialog to the other constructor, which does all the work.
AttachmentsBar::AttachmentsBar(AppServices& appServices, std::optional<QString> taskId,
                               std::optional<QString> noteId, QWidget* parent)
    : AttachmentsBar(appServices, std::move(taskId), std::move(noteId), pickAttachmentFiles, parent)
{
}

AttachmentsBar::AttachmentsBar(AppServices& appServices, std::optional<QString> taskId,
                               std::optional<QString> noteId, AttachmentFilePicker pickFiles, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_pickFiles(std::move(pickFiles))
    , m_controller(new AttachmentsController(appServices, std::move(taskId), std::move(noteId), this))
    , m_attach(new QToolButton(this))
    , m_menu(new QMenu(this))
    , m_spinner(new ProgressCircle(spinnerSize, this))
{
    setObjectName(QStringLiteral("attachmentsBar"));
    // The layout attaches itself to the bar through its parent and is fetched again with layout()
    // in showAttachments, which also puts the button and spinner into it.
    new FlowLayout(this, 0, chipSpacing, lineSpacing);
    m_attach->setObjectName(QStringLiteral("attachButton"));
    m_attach->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_attach->setPopupMode(QToolButton::InstantPopup);
    m_attach->setCursor(Qt::PointingHandCursor);
    m_attach->setMenu(m_menu);
    setThemedStyleSheet(m_attach, [](const AppPalette& colors) {
        return QStringLiteral("QToolButton { border: 1px solid %1; border-radius: 8px; padding: 3px 8px; }"
                              "QToolButton::menu-indicator { image: none; width: 0; }")
            .arg(colors.neutral400.name());
    });
    m_menu->setObjectName(QStringLiteral("attachMenu"));
    QAction* link = m_menu->addAction(QString(), this, [this] { addLink(); });
    QAction* images = m_menu->addAction(QString(), this, [this] { pick(true); });
    QAction* file = m_menu->addAction(QString(), this, [this] { pick(false); });
    Localization& localization = appServices.localizationProvider.read();
    // The actions are created without text; this fills them in now and again after each change of
    // language.
    const auto retext = [this, &localization, link, images, file] {
        const AppLocalizations& l10n = localization.l10n();
        m_attach->setText(l10n.attachAttach());
        m_attach->setToolTip(l10n.attachAttach());
        link->setText(l10n.attachLink());
        images->setText(l10n.attachImages());
        file->setText(l10n.attachFile());
    };
    connect(&localization, &Localization::changed, this, retext);
    retext();
    // The icons are drawn in a theme colour, so they are made in a callback that can run again for
    // another theme.
    followTheme(this, [this, link, images, file] {
        const QColor ink = AppColors::neutral700();
        m_attach->setIcon(makeIcon(Icon::plus, ink, 16));
        link->setIcon(makeAttachmentIcon(AttachmentIcon::link, ink));
        images->setIcon(makeAttachmentIcon(AttachmentIcon::image, ink));
        file->setIcon(makeAttachmentIcon(AttachmentIcon::paperClip, ink));
    });
    m_spinner->hide();
    connect(m_controller, &AttachmentsController::attachmentsChanged, this, &AttachmentsBar::showAttachments);
    connect(m_controller, &AttachmentsController::busyChanged, this, &AttachmentsBar::showBusy);
    connect(m_controller, &AttachmentsController::message, this, &AttachmentsBar::snack);
    // The signals only tell of later changes, so the attachments already there are shown by hand.
    // This call also sets the first busy state.
    showAttachments();
}

AttachmentsBar::~AttachmentsBar() = default;

// Rebuilds the line but keeps the chips of attachments that remain. With chips A and B shown and B
// and C in the controller, B is taken out of the old set and refilled, C gets a new chip, and A is
// left over and deleted.
void AttachmentsBar::showAttachments()
{
    QHash<QString, AttachmentChip*> previous;
    for (AttachmentChip* chip : m_chips)
        previous.insert(chip->attachment().id, chip);
    // Deleting a layout item does not delete its widget; the chips, button and spinner stay
    // children of the bar and are added again below in their new order.
    QLayout* flow = layout();
    while (QLayoutItem* item = flow->takeAt(0))
        delete item;
    QList<AttachmentChip*> chips;
    const QString deleteLabel = m_appServices.localizationProvider.read().l10n().attachDelete();
    for (const db::Attachment& attachment : m_controller->attachments()) {
        // Gives null when the id has no chip yet. Taking the chip out also saves it from the
        // deletion of the leftovers.
        AttachmentChip* chip = previous.take(attachment.id);
        if (chip) {
            chip->setAttachment(attachment);
        } else {
            // Both callbacks keep only the id. A reused chip may have been given newer data since,
            // so the attachment is looked up among the shown chips at the time of the click.
            chip = new AttachmentChip(
                attachment, deleteLabel,
                [this, id = attachment.id] {
                    for (AttachmentChip* shown : m_chips)
                        if (shown->attachment().id == id)
                            return open(shown->attachment());
                },
                [this, id = attachment.id] {
                    for (AttachmentChip* shown : m_chips)
                        if (shown->attachment().id == id)
                            return m_controller->remove(shown->attachment());
                },
                this);
            // A child added to a parent that is already visible stays hidden until it is shown
            // explicitly.
            chip->show();
        }
        flow->addWidget(chip);
        chips << chip;
    }
    // The old m_chips still points to the chips deleted here, so it must be replaced before
    // anything reads it.
    qDeleteAll(previous);
    m_chips = chips;
    // Added after the chips, so the button or spinner stands at the end of the line.
    flow->addWidget(m_attach);
    flow->addWidget(m_spinner);
    showBusy(m_controller->isBusy());
}

// Exactly one of the two is shown, so nothing new can be attached from the button while work is
// under way.
void AttachmentsBar::showBusy(bool busy)
{
    m_attach->setVisible(!busy);
    m_spinner->setVisible(busy);
}

void AttachmentsBar::pick(bool images)
{
    // The bar may be deleted while the dialog is open; the QPointer then turns null and the answer
    // is dropped. A cancelled dialog gives an empty list and starts nothing.
    QPointer<AttachmentsBar> self(this);
    m_pickFiles(this, images, [self, images](const QStringList& paths) {
        if (self && !paths.isEmpty())
            self->m_controller->attachFiles(paths, images);
    });
}

void AttachmentsBar::addLink()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QPointer<AttachmentsBar> self(this);
    // The answer comes as a future, and its continuation is tied to the bar. No value means there
    // is no link to add; a text goes to the controller as typed.
    promptText(this, l10n, l10n.attachLinkHint(), l10n.attachAddLink(), l10n.add())
        .then(this, [self](const std::optional<QString>& text) {
            if (self && text)
                self->m_controller->addLink(*text);
        });
}

void AttachmentsBar::open(const db::Attachment& attachment)
{
    // An image with a media item goes to the viewer even if it has an address as well. Anything
    // else goes through its address, and a refusal is reported with the label the chip shows.
    if (opensInViewer(attachment)) {
        openAttachmentImage(m_appServices, *attachment.mediaId, this);
        return;
    }
    // Only web and mail addresses are handed to the desktop; a stored address of any other scheme could
    // start a program or open a local file.
    if (!openLink(QUrl(attachment.url, QUrl::StrictMode)))
        snack(m_appServices.localizationProvider.read().l10n().attachCouldNotOpen(chipLabel(attachment)));
}

void AttachmentsBar::snack(const QString& text)
{
    // A message can arrive while the bar is hidden, for instance when its page is not the one
    // shown; it is then dropped.
    if (isVisible())
        Toast::show(this, text);
}

} // namespace tavrik::ui
