/*
 * Shows a pop-up with the keyboard shortcuts and a few usage tips in one scrolling column.
 * helpShortcuts() and helpTips() supply pairs of texts, and the constructor turns each pair into a
 * row or a paragraph through the local helpers. The texts are read once, so an open dialog keeps
 * the language it was made in. showHelpDialog() is the usual way in: it creates the dialog, has it
 * delete itself on closing and opens it, and showEvent() then centres it over the owner's window.
 */
#include "features/app_menu/help_dialog.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/dialog_title_row.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// The other widths derive from this one: the scroll area is 440 + 14 = 454, and with the column's
// side margins of 20 and 14 the dialog comes to 488, the contentWidth + 48 used in resize().
constexpr int contentWidth = 440;
// One width for all key chips, so that the descriptions start in one line below each other.
constexpr int keyChipWidth = 118;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    // The colour is given as a function of the palette, unlike in shortcutRow(), which reads the
    // current palette once when the row is built.
    setThemedStyleSheet(label, [](const AppPalette& colors) {
        return QStringLiteral("color: %1; font-size: 11px; font-weight: 700; letter-spacing: 0.6px;")
            .arg(colors.neutral500.name());
    });
    return label;
}

QWidget* shortcutRow(const HelpRow& row, QWidget* parent)
{
    const AppPalette& c = AppColors::current();
    auto* line = new QWidget(parent);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 3, 0, 3);
    layout->setSpacing(10);
    auto* key = new QLabel(row.first, line);
    key->setObjectName(QStringLiteral("helpKey"));
    key->setTextFormat(Qt::PlainText);
    // Keeps "Ctrl + N" in this order when the interface runs right to left.
    key->setLayoutDirection(Qt::LeftToRight);
    key->setAlignment(Qt::AlignCenter);
    key->setFixedWidth(keyChipWidth);
    key->setStyleSheet(QStringLiteral("background: %1; border: 1px solid %2; border-radius: 6px;"
                                      " font-weight: 600; padding: 3px 6px;")
                           .arg(c.fill.name(), c.divider.name()));
    auto* description = new QLabel(row.second, line);
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    layout->addWidget(key);
    layout->addWidget(description, 1);
    return line;
}

// The label is rich text, so both parts are escaped: a "<" in a translation would otherwise start
// a tag. Both go into one arg() call, which fills %1 and %2 in a single pass, so a "%2" inside a
// title is left as it stands.
QLabel* tipParagraph(const HelpRow& tip, QWidget* parent)
{
    // Our own fixed texts; only the title's weight needs markup.
    auto* label = new QLabel(QStringLiteral("<p style=\"line-height: 135%\"><span style=\"font-weight: 600\">"
                                            "%1 — </span>%2</p>")
                                 .arg(tip.first.toHtmlEscaped(), tip.second.toHtmlEscaped()),
                             parent);
    label->setObjectName(QStringLiteral("helpTip"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("font-size: 13px;"));
    return label;
}

} // namespace

// Text for display alone: adding a row here binds no key.
std::vector<HelpRow> helpShortcuts(const AppLocalizations& l10n)
{
    return {
        {QStringLiteral("Ctrl + N"), l10n.helpNewTask()},
        {QStringLiteral("Ctrl + Shift + N"), l10n.helpNewNote()},
        {QStringLiteral("Ctrl + L"), l10n.helpNewList()},
        {QStringLiteral("Ctrl + F"), l10n.helpSearch()},
        {QStringLiteral("Ctrl + P"), l10n.helpProjects()},
        {QStringLiteral("Ctrl + ,"), l10n.helpSettings()},
        {QStringLiteral("F5"), l10n.helpSyncNow()},
        {QStringLiteral("F1"), l10n.helpThisHelp()},
        {QStringLiteral("Enter"), l10n.helpSubmit()},
        {QStringLiteral("Esc"), l10n.helpCloseDialog()},
    };
}

std::vector<HelpRow> helpTips(const AppLocalizations& l10n)
{
    return {
        {l10n.tipHoldMicTitle(), l10n.tipHoldMicBody()}, {l10n.tipFlagTitle(), l10n.tipFlagBody()},
        {l10n.tipRepeatTitle(), l10n.tipRepeatBody()},   {l10n.tipStickyTitle(), l10n.tipStickyBody()},
        {l10n.tipUpdatesTitle(), l10n.tipUpdatesBody()},
    };
}

HelpDialog::HelpDialog(Localization& localization, QWidget* parent)
    : QDialog(parent)
{
    const AppLocalizations& l10n = localization.l10n();
    setObjectName(QStringLiteral("helpDialog"));
    // As a pop-up, a click outside closes it.
    setWindowFlag(Qt::Popup);
    setWindowTitle(l10n.helpTitle());
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 14, 18);

    const DialogTitleRow titleRow = makeDialogTitleRow(this);
    titleRow.title->setText(l10n.helpTitle());
    titleRow.close->setObjectName(QStringLiteral("helpClose"));
    titleRow.close->setToolTip(l10n.close());
    titleRow.close->setAccessibleName(l10n.close());
    connect(titleRow.close, &QToolButton::clicked, this, &QDialog::reject);
    column->addLayout(titleRow.layout);

    // Made without a parent; setWidget() below hands it to the scroll area, which then owns it.
    // The layout is filled before that call, as QScrollArea requires the layout to be in place by
    // then.
    auto* content = new QWidget;
    content->setFixedWidth(contentWidth);
    auto* body = new QVBoxLayout(content);
    // Room beside the scroll bar on either side, as it stands at the trailing edge in Arabic.
    body->setContentsMargins(6, 0, 6, 0);
    body->setSpacing(2);
    body->addWidget(heading(l10n.helpShortcutsHeading(), content));
    for (const HelpRow& row : helpShortcuts(l10n))
        body->addWidget(shortcutRow(row, content));
    body->addSpacing(14);
    body->addWidget(heading(l10n.helpTipsHeading(), content));
    for (const HelpRow& tip : helpTips(l10n))
        body->addWidget(tipParagraph(tip, content));

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    scroll->setFixedWidth(contentWidth + 14);
    column->addWidget(scroll, 1);
    // The height stays 40 below that of the owner's window, up to 620: a window 600 high gives
    // 560, one 900 high gives 620. Without a parent, the layout's own size is used.
    if (parent)
        resize(contentWidth + 48, std::min(620, parent->window()->height() - 40));
}

void HelpDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QWidget* owner = parentWidget()) {
        // The window's geometry is in screen coordinates, as move() needs for a top-level dialog.
        // An owner of 1000 x 700 at (100, 50) has its centre at (599, 399); a dialog of 488 x 620
        // has (243, 309), so it moves to (356, 90).
        const QRect area = owner->window()->geometry();
        move(area.center() - rect().center());
    }
}

// Returns while the dialog is still open. The pointer is valid until the dialog closes, so a
// caller that keeps it needs a guarded one.
HelpDialog* showHelpDialog(QWidget* parent, Localization& localization)
{
    auto* dialog = new HelpDialog(localization, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace tavrik::ui
