/*
 * Lists the tags in a dialog with a rename and a delete button on each row, and a button for a new
 * one. The constructor builds the fixed frame once, and refresh() fills in the texts and rebuilds
 * the rows whenever the controller or the language reports a change. Clicks go to the controller,
 * for names by way of a prompt that answers later. No row is edited in place: a change becomes
 * visible when the controller signals it.
 */
#include "features/tags/manage_tags_dialog.h"

#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/dialog_title_row.h"
#include "features/shared/icons.h"
#include "features/shared/prompt_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {
constexpr int tagsContentWidth = 360;
}

ManageTagsDialog::ManageTagsDialog(ManageTagsController::Services services, Localization& localization,
                                   QWidget* parent)
    : QDialog(parent)
    , m_localization(localization)
    , m_controller(new ManageTagsController(std::move(services), this))
{
    setObjectName(QStringLiteral("manageTagsDialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 16, 16);
    layout->setSpacing(12);
    const DialogTitleRow titleRow = makeDialogTitleRow(this);
    m_title = titleRow.title;
    m_close = titleRow.close;
    layout->addLayout(titleRow.layout);

    m_empty = new QLabel(this);
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setFixedWidth(tagsContentWidth);
    setThemedStyleSheet(m_empty, [](const AppPalette& colors) {
        return QStringLiteral("color: %1;").arg(colors.neutral500.name());
    });
    layout->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // Clears the backgrounds of the area and its content, so the dialog's own shows behind the
    // rows.
    m_scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = new QWidget(m_scroll);
    m_list->setFixedWidth(tagsContentWidth);
    m_rows = new QVBoxLayout(m_list);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    m_scroll->setWidget(m_list);
    // The list keeps its fixed width of 360, and the 14 extra pixels leave room beside it for the
    // vertical scroll bar. The horizontal one is off, so anything wider would be cut off.
    m_scroll->setFixedWidth(tagsContentWidth + 14);
    m_scroll->setMaximumHeight(420);
    layout->addWidget(m_scroll, 1);

    m_newTag = new QPushButton(this);
    m_newTag->setObjectName(QStringLiteral("filledButton"));
    m_newTag->setIcon(makeIcon(Icon::plus, Qt::white, 16));
    m_newTag->setCursor(Qt::PointingHandCursor);
    // Push buttons in a dialog are auto-default; without this, Enter could open the prompt for a
    // new tag.
    m_newTag->setAutoDefault(false);
    layout->addWidget(m_newTag, 0, Qt::AlignRight);

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_newTag, &QPushButton::clicked, this, &ManageTagsDialog::askNew);
    connect(m_controller, &ManageTagsController::changed, this, &ManageTagsDialog::refresh);
    connect(&localization, &Localization::changed, this, &ManageTagsDialog::refresh);
    refresh();
}

QStringList ManageTagsDialog::shownNames() const
{
    QStringList names;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* row = m_rows->itemAt(i)->widget();
        // The stretch at the end of the layout has no widget and is passed over. The names carry
        // the "#" that refresh() puts before them.
        if (auto* name = row ? row->findChild<BidiText*>() : nullptr)
            names << name->text();
    }
    return names;
}

// The row must be that of a listed tag, from 0 to one less than their number: the item after the
// last row is the stretch, whose widget is null.
QToolButton* ManageTagsDialog::renameButton(int row) const
{
    return m_rows->itemAt(row)->widget()->findChild<QToolButton*>(QStringLiteral("renameTag"));
}

QToolButton* ManageTagsDialog::deleteButton(int row) const
{
    return m_rows->itemAt(row)->widget()->findChild<QToolButton*>(QStringLiteral("deleteTag"));
}

void ManageTagsDialog::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    setWindowTitle(l10n.settingsTags());
    m_title->setText(l10n.settingsTags());
    m_close->setToolTip(l10n.close());
    m_close->setAccessibleName(l10n.close());
    m_newTag->setText(l10n.tagNew());
    m_empty->setText(l10n.tagsEmpty());

    const std::vector<db::Tag> tags = m_controller->tags();
    // The hint and the list exclude each other. The controller returns an empty list while loading
    // too, so the hint also shows then.
    m_empty->setVisible(tags.empty());
    m_scroll->setVisible(!tags.empty());
    // takeAt() hands over the layout item, which does not own its widget, so both are deleted. For
    // the stretch the widget is null, and deleting null does nothing.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const db::Tag& tag : tags) {
        auto* row = new QWidget(m_list);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 0, 2);
        rowLayout->setSpacing(10);
        auto* icon = new QLabel(row);
        icon->setPixmap(iconPixmap(Icon::tag, AppColors::neutral500(), 18, devicePixelRatioF()));
        rowLayout->addWidget(icon);
        auto* name = new BidiText(QStringLiteral("#") + tag.name, row);
        rowLayout->addWidget(name, 1);
        // Captures the row and its layout by reference, so it is for use within this pass of the
        // loop. The object name is what renameButton() and deleteButton() search for.
        const auto addButton = [&](Icon kind, const QString& label, const char* objectName) {
            auto* button = new QToolButton(row);
            button->setObjectName(QString::fromLatin1(objectName));
            button->setIcon(makeIcon(kind, AppColors::neutral700()));
            button->setAutoRaise(true);
            button->setToolTip(label);
            button->setAccessibleName(label);
            button->setCursor(Qt::PointingHandCursor);
            rowLayout->addWidget(button);
            return button;
        };
        // The tag is captured by copy, because the list it comes from ends with this function
        // while the button lives until the next refresh.
        connect(addButton(Icon::edit, l10n.tagRename(), "renameTag"), &QToolButton::clicked, this,
                [this, tag] { askRename(tag); });
        connect(addButton(Icon::close, l10n.tagDelete(), "deleteTag"), &QToolButton::clicked, this,
                [this, tag] { m_controller->remove(tag); });
        m_rows->addWidget(row);
    }
    // Takes up the spare height so that a few rows stay together at the top. It is removed with
    // the rows at the next refresh.
    m_rows->addStretch(1);
}

void ManageTagsDialog::askNew()
{
    const AppLocalizations& l10n = m_localization.l10n();
    QPointer<ManageTagsDialog> self(this);
    // The prompt returns at once and answers later. An absent or blank answer needs no check here,
    // as the controller ignores it.
    promptText(this, l10n, l10n.tagNameHint(), l10n.tagNew())
        .then(this, [self](const std::optional<QString>& answer) {
            if (self)
                self->m_controller->create(answer);
        });
}

void ManageTagsDialog::askRename(const db::Tag& tag)
{
    const AppLocalizations& l10n = m_localization.l10n();
    QPointer<ManageTagsDialog> self(this);
    // The prompt keeps its default "Create" button here too.
    promptText(this, l10n, l10n.tagNameHint(), l10n.tagRenameTitle(), std::nullopt, tag.name)
        .then(this, [self, tag](const std::optional<QString>& answer) {
            if (self)
                self->m_controller->rename(tag, answer);
        });
}

// The parent must not be null, since its window becomes the dialog's parent. open() makes the
// dialog modal to that window and returns without waiting. The dialog deletes itself on closing,
// so callers must not use the returned pointer after that.
ManageTagsDialog* showManageTagsDialog(QWidget* parent, ManageTagsController::Services services,
                                       Localization& localization)
{
    auto* dialog = new ManageTagsDialog(std::move(services), localization, parent->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace tavrik::ui
