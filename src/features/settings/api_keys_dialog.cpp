/*
 * Builds the window for API keys once and then keeps it current through refresh(), which runs
 * after a change in the controller or of the language. The buttons hand their work to
 * ApiKeysController, whose changed() signal brings the result back. The key rows are thrown away
 * and built anew at each refresh, while the other widgets stay and are only filled, shown or
 * hidden. The example call is set once in the constructor, since it depends on neither the
 * language nor the keys.
 */
#include "features/settings/api_keys_dialog.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/settings/code_box.h"
#include "features/settings/settings_rows.h"
#include "features/shared/dialog_title_row.h"
#include "features/shared/async_view.h"
#include "features/shared/prompt_text.h"
#include "features/shared/toast.h"
#include "l10n/formatting_locale.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// The dialog's starting width derives from this: 460 + 56 = 516. Less the outer margins of 20 and
// 16, the scroll area gets 480, which leaves 20 beside the content for the vertical scroll bar.
constexpr int apiKeysContentWidth = 460;
constexpr int examplePixelSize = 11;
constexpr int secretPixelSize = 12;

} // namespace

ApiKeysDialog::ApiKeysDialog(api::ApiClient& api, Localization& localization, QWidget* parent)
    : QDialog(parent)
    , m_localization(localization)
    , m_controller(new ApiKeysController(api, this))
{
    setObjectName(QStringLiteral("apiKeysDialog"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 16, 16, 16);
    outer->setSpacing(12);

    const DialogTitleRow titleRow = makeDialogTitleRow(this);
    m_title = titleRow.title;
    m_close = titleRow.close;
    outer->addLayout(titleRow.layout);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Both the scroll area and the content widget inside its viewport must be transparent, or one
    // of them could cover the dialog's own background.
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget(scroll);
    // With the width fixed, wrapped labels can grow only downwards, so vertical scrolling is
    // enough and the horizontal bar can stay off.
    content->setFixedWidth(apiKeysContentWidth);
    scroll->setWidget(content);
    scroll->setMinimumWidth(apiKeysContentWidth + 12);
    outer->addWidget(scroll, 1);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);

    m_explanation = new QLabel(content);
    m_explanation->setTextFormat(Qt::PlainText);
    m_explanation->setWordWrap(true);
    setThemedTextColor(m_explanation, &AppPalette::neutral500, QStringLiteral("font-size: 12.5px;"));
    layout->addWidget(m_explanation);

    auto* exampleFrame = new QFrame(content);
    exampleFrame->setObjectName(QStringLiteral("exampleFrame"));
    // The selector names this one frame. QLabel derives from QFrame, so a plain QFrame rule would
    // also give the labels inside it a background and round corners.
    setThemedStyleSheet(exampleFrame, [](const AppPalette& colors) {
        return QStringLiteral("QFrame#exampleFrame { background: %1; border-radius: 8px; }")
            .arg(colors.fill.name());
    });
    auto* exampleLayout = new QVBoxLayout(exampleFrame);
    exampleLayout->setContentsMargins(0, 4, 0, 0);
    exampleLayout->setSpacing(0);
    auto* exampleHeaderRow = new QHBoxLayout;
    exampleHeaderRow->setContentsMargins(12, 0, 4, 0);
    m_exampleHeader = new QLabel(exampleFrame);
    m_exampleHeader->setTextFormat(Qt::PlainText);
    m_exampleHeader->setStyleSheet(QStringLiteral("font-size: 12px; font-weight: 600;"));
    exampleHeaderRow->addWidget(m_exampleHeader, 1);
    m_copyExample = new QPushButton(exampleFrame);
    m_copyExample->setObjectName(QStringLiteral("textButton"));
    // The accent colour is read when the icon is made, so the making is handed to followTheme() as
    // a callback instead of being done once.
    followTheme(m_copyExample,
                [this] { m_copyExample->setIcon(makeIcon(Icon::copy, AppColors::current().accent, 16)); });
    m_copyExample->setCursor(Qt::PointingHandCursor);
    exampleHeaderRow->addWidget(m_copyExample);
    exampleLayout->addLayout(exampleHeaderRow);
    m_example = new CodeBox(examplePixelSize, exampleFrame);
    m_example->setCode(ApiKeysController::exampleCall(api.baseUrl()));
    // The labelled button in the header row copies the example, so the box's own button would be a
    // second one for the same text.
    m_example->copyButton()->hide();
    exampleLayout->addWidget(m_example);
    layout->addWidget(exampleFrame);

    // The note and the code share one parent, so refresh() shows or hides both with a single call.
    m_secretBox = new QWidget(content);
    auto* secretLayout = new QVBoxLayout(m_secretBox);
    secretLayout->setContentsMargins(0, 0, 0, 0);
    secretLayout->setSpacing(6);
    m_secretText = new QLabel(m_secretBox);
    m_secretText->setTextFormat(Qt::PlainText);
    m_secretText->setWordWrap(true);
    m_secretText->setStyleSheet(QStringLiteral("font-size: 12.5px; font-weight: 600;"));
    secretLayout->addWidget(m_secretText);
    m_secret = new CodeBox(secretPixelSize, m_secretBox);
    secretLayout->addWidget(m_secret);
    layout->addWidget(m_secretBox);

    m_error = new QLabel(content);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(errorRed.name()));
    layout->addWidget(m_error);

    // The error line, this busy display, the empty note and the rows all sit in the layout
    // together. refresh() picks which are visible, and hidden widgets take up no room.
    m_loading = new BusyPage(22, content);
    layout->addWidget(m_loading);

    m_empty = new QLabel(content);
    m_empty->setTextFormat(Qt::PlainText);
    setThemedTextColor(m_empty, &AppPalette::neutral500);
    layout->addWidget(m_empty);

    m_rows = new QWidget(content);
    m_rowsLayout = new QVBoxLayout(m_rows);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    layout->addWidget(m_rows);
    // Takes the spare height, so that a short list stays at the top instead of being spread out.
    layout->addStretch(1);

    m_newKey = new QPushButton(this);
    m_newKey->setObjectName(QStringLiteral("filledButton"));
    m_newKey->setIcon(makeIcon(Icon::plus, Qt::white, 16));
    m_newKey->setCursor(Qt::PointingHandCursor);
    // Push buttons in a QDialog are auto-default, which lets the Enter key press them. Turned off
    // here, so Enter does not start a new key through this button.
    m_newKey->setAutoDefault(false);
    outer->addWidget(m_newKey, 0, Qt::AlignRight);

    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_copyExample, &QPushButton::clicked, this,
            [this] { copy(m_example->code(), m_localization.l10n().apiKeysExampleCopied()); });
    // The secret's box copies by itself and only reports it, so just the toast is left to do. The
    // example goes through copy() because its box's button is hidden.
    connect(m_secret, &CodeBox::copied, this,
            [this] { Toast::show(this, m_localization.l10n().apiKeyCopied()); });
    connect(m_newKey, &QPushButton::clicked, this, &ApiKeysDialog::create);
    connect(m_controller, &ApiKeysController::changed, this, &ApiKeysDialog::refresh);
    connect(&localization, &Localization::changed, this, &ApiKeysDialog::refresh);
    resize(apiKeysContentWidth + 56, 560);
    refresh();
}

void ApiKeysDialog::copy(const QString& text, const QString& message)
{
    QGuiApplication::clipboard()->setText(text);
    Toast::show(this, message);
}

void ApiKeysDialog::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const ApiKeysController& keys = *m_controller;
    setWindowTitle(l10n.apiKeys());
    m_title->setText(l10n.apiKeys());
    m_close->setToolTip(l10n.close());
    m_close->setAccessibleName(l10n.close());
    m_explanation->setText(l10n.apiKeysExplanation());
    m_exampleHeader->setText(l10n.apiKeysExample());
    m_copyExample->setText(l10n.copy());
    m_newKey->setText(l10n.apiKeyNew());

    // The secret stays visible through reloads of the list, for as long as the controller holds
    // one. Without one the box is also emptied, so no earlier secret remains in the hidden widget.
    m_secretBox->setVisible(keys.newSecret().has_value());
    m_secretText->setText(l10n.apiKeyShownOnce());
    m_secret->setCode(keys.newSecret().value_or(QString()));
    m_secret->setCopyTooltip(l10n.apiKeyCopy());

    m_error->setVisible(!keys.error().isEmpty());
    m_error->setText(keys.error());
    // The busy display is for the first load only: during a later reload the current list stays in
    // view. The empty note needs a successful load, so a failed first request shows the error
    // alone.
    m_loading->setVisible(!keys.isLoaded() && keys.error().isEmpty());
    m_empty->setVisible(keys.isLoaded() && keys.keys().empty());
    m_empty->setText(l10n.apiKeysEmpty());

    // A layout item does not own its widget, so both are deleted. Deleting only the item would
    // leave the old row on the screen, as its parent is m_rows. The widget is read from the item
    // first, and takeAt() returns null once the layout is empty.
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QLocale locale = formattingLocale(m_localization.language());
    for (const Json& key : keys.keys()) {
        auto* row = new SettingsTile(m_rows);
        row->setIcon(Icon::key);
        row->setTitle(textField(key, "name"));
        row->setSubtitle(ApiKeysController::subtitleOf(key, l10n, locale));
        // The tile is a button by type, but here the row itself has no action. It takes no
        // keyboard focus and shows the plain arrow; only the two buttons at its end react.
        row->setFocusPolicy(Qt::NoFocus);
        row->setCursor(Qt::ArrowCursor);
        auto* actions = new QWidget(row);
        auto* actionRow = new QHBoxLayout(actions);
        actionRow->setContentsMargins(0, 0, 0, 0);
        actionRow->setSpacing(0);
        const auto iconButton = [actions, actionRow](Icon icon, const QString& tip, const QString& name) {
            auto* button = new QToolButton(actions);
            followTheme(button, [button, icon] { button->setIcon(makeIcon(icon, AppColors::neutral700())); });
            button->setAutoRaise(true);
            button->setToolTip(tip);
            // The button has only an icon, so the tooltip text also serves as the name that screen
            // readers announce.
            button->setAccessibleName(tip);
            button->setObjectName(name);
            button->setCursor(Qt::PointingHandCursor);
            actionRow->addWidget(button);
            return button;
        };
        QToolButton* copyKey = iconButton(Icon::copy, l10n.apiKeyCopy(), QStringLiteral("copyKey"));
        QToolButton* revoke = iconButton(Icon::close, l10n.apiKeyRevoke(), QStringLiteral("revokeKey"));
        row->setTrailing(actions);
        // The handlers capture their own copies of the key and, below, of its id. The loop's
        // reference points into the controller's list, which the next load() replaces.
        const QString fullKey = textField(key, "key");
        connect(copyKey, &QToolButton::clicked, this,
                [this, fullKey] { copy(fullKey, m_localization.l10n().apiKeyCopied()); });
        const QString id = textField(key, "id");
        connect(revoke, &QToolButton::clicked, this, [this, id] { m_controller->revoke(id); });
        m_rowsLayout->addWidget(row);
    }
}

void ApiKeysDialog::create()
{
    const AppLocalizations& l10n = m_localization.l10n();
    // The dialog deletes itself on closing, possibly before the prompt is answered, hence the
    // QPointer. An empty answer stops here; one of spaces only, such as "   ", passes this check
    // and is stopped by the controller's trimmed one.
    QPointer<ApiKeysDialog> self(this);
    promptText(this, l10n, l10n.apiKeyNewHint(), l10n.apiKeyNewTitle(), l10n.create())
        .then(this, [self](const std::optional<QString>& answer) {
            if (self && answer && !answer->isEmpty())
                self->m_controller->create(*answer);
        });
}

// The parent must not be null, as its window is looked up to place the dialog over. The returned
// pointer is valid only until the dialog is closed.
ApiKeysDialog* showApiKeysDialog(QWidget* parent, api::ApiClient& api, Localization& localization)
{
    auto* dialog = new ApiKeysDialog(api, localization, parent->window());
    // Closing also destroys the controller and with it a new secret not yet dismissed, so a dialog
    // opened later starts without it.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, so the window is already up with its busy display when the request
    // starts.
    dialog->open();
    dialog->controller().load();
    return dialog;
}

} // namespace tavrik::ui
