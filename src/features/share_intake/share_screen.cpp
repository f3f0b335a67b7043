/*
 * Shows what was shared and the places it can be filed, and turns clicks into calls on the
 * ShareIntakeController it owns. The constructor builds the fixed widgets once, many of them
 * without a text; refresh then fills them from the controller and runs again on each changed
 * signal. A click therefore does not update the page itself: the controller changes its state and
 * signals, and refresh sets the labels, the error, the list rows and which of the two pages is on
 * top. When the work succeeds, the controller calls back into leave, which takes the page out of
 * the router.
 */
#include "features/share_intake/share_screen.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_icons.h"
#include "features/shared/page_width.h"
#include "features/shared/prompt_text.h"
#include "features/shared/section_bar.h"
#include "features/shared/title_bar.h"
#include "l10n/gen/app_localizations.h"
#include "platform/continue_on.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int rowIconSize = 20;
constexpr int fileIconSize = 16;
constexpr int shareDotSize = 12;

ShareChoiceRow::IconOf iconOf(ShareIcon icon)
{
    return
        [icon](const QColor& color, qreal ratio) { return shareIconPixmap(icon, color, rowIconSize, ratio); };
}

// A dot in the list's colour, whatever colour the row's icons take.
ShareChoiceRow::IconOf dotOf(const QString& hex)
{
    return [hex](const QColor&, qreal ratio) {
        // The pixmap is made in device pixels and then told its ratio, so the painter still works
        // in logical units: at ratio 2 it is 24 by 24 pixels, and the 12 by 12 ellipse fills it.
        QPixmap dot(QSize(shareDotSize, shareDotSize) * ratio);
        dot.setDevicePixelRatio(ratio);
        // A new pixmap has undefined content, so the corners around the dot must be cleared.
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::fromHex(hex));
        painter.drawEllipse(QRectF(0, 0, shareDotSize, shareDotSize));
        return dot;
    };
}

// A shared file in the preview: its kind's icon and its name on one line.
QWidget* fileRow(const SharedFile& file, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* icon = new QLabel(row);
    icon->setFixedSize(fileIconSize, fileIconSize);
    // The kind is copied, as the callback runs again at later theme changes, when the reference to
    // the file may no longer hold.
    followTheme(icon, [icon, kind = file.kind] {
        icon->setPixmap(shareIconPixmap(shareFileIcon(kind), AppColors::neutral500(), fileIconSize,
                                        icon->devicePixelRatioF()));
    });
    layout->addWidget(icon);
    auto* name = new BidiText(sharedFileName(file.path), row);
    name->setObjectName(QStringLiteral("sharedFileName"));
    name->setMaxLines(1);
    setThemedTextColor(name, &AppPalette::neutral500, QStringLiteral("font-size: 12px;"));
    layout->addWidget(name, 1);
    return row;
}

} // namespace

ShareScreen::ShareScreen(AppServices& appServices, SharePayload payload, OpenAudioSheet openAudioSheet,
                         QWidget* parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
    , m_spinner(new QWidget(m_pages))
{
    setObjectName(QStringLiteral("shareScreen"));
    // Made before the rest of the page, as buildPreview and refresh read from it.
    m_controller = std::make_unique<ShareIntakeController>(
        appServices, std::move(payload),
        ShareIntakeController::Hooks{
            .openAudioImport =
                [this, open = std::move(openAudioSheet)](const AudioImport& import,
                                                         std::function<void()> closed) {
                    if (open)
                        open(this, import, std::move(closed));
                },
            .leave = [this](const std::optional<QString>& next) { leave(next); },
        });

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TitleBar(appServices.localizationProvider.read(), this);
    bar->addExit(this, TitleBar::Exit::back);
    m_title = bar->addTitle([](const AppLocalizations& l10n) { return l10n.shareIntakeTitle(); });
    column->addWidget(bar);
    column->addWidget(m_pages, 1);

    auto* spinnerLayout = new QVBoxLayout(m_spinner);
    auto* progress = new QProgressBar(m_spinner);
    // A range from 0 to 0 makes the bar show that work is going on without a measure of progress.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedWidth(120);
    spinnerLayout->addWidget(progress, 0, Qt::AlignCenter);
    // The order of adding sets the page numbers that refresh relies on: the spinner is 0, the
    // choices are 1.
    m_pages->addWidget(m_spinner);

    auto* scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("shareChoices"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    auto* centred = new QHBoxLayout(content);
    centred->setContentsMargins(16, 16, 16, 16);
    auto* body = new QWidget(content);
    body->setMaximumWidth(pageBodyMaxWidth);
    centred->addWidget(body);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(4);
    rows->addWidget(buildPreview());
    rows->addSpacing(12);
    m_taskBar = new SectionBar(QString(), QString(), {}, body);
    rows->addWidget(m_taskBar);
    m_mainRow = new ShareChoiceRow(iconOf(ShareIcon::calendar), QString(), body);
    rows->addWidget(m_mainRow);
    // The other lists get a layout of their own, so rebuilt rows keep their place between the main
    // list and the new list row.
    m_listRows = new QVBoxLayout;
    m_listRows->setSpacing(4);
    rows->addLayout(m_listRows);
    m_newListRow = new ShareChoiceRow(iconOf(ShareIcon::plus), QString(), body);
    rows->addWidget(m_newListRow);
    rows->addSpacing(12);
    m_orBar = new SectionBar(QString(), QString(), {}, body);
    rows->addWidget(m_orBar);
    m_noteRow = new ShareChoiceRow(iconOf(ShareIcon::note), QString(), body);
    rows->addWidget(m_noteRow);
    // In the direction of its own words, at the side where the interface starts.
    m_error = new BidiText(QString(), body);
    m_error->setObjectName(QStringLiteral("shareError"));
    m_error->setWordWrap(true);
    m_error->setContentsMargins(16, 8, 16, 0);
    m_error->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(errorRed.name()));
    rows->addWidget(m_error);
    rows->addStretch(1);
    scroll->setWidget(content);
    m_pages->addWidget(scroll);

    connect(m_mainRow, &QPushButton::clicked, this, [this] {
        // The main list is read at the click, not when the row is built, so the task goes to the
        // current one, and nothing happens when there is none.
        if (const std::optional<db::TaskList> main = m_controller->mainList())
            m_controller->asTask(main->id, true);
    });
    connect(m_newListRow, &QPushButton::clicked, this, &ShareScreen::askForNewList);
    connect(m_noteRow, &QPushButton::clicked, this, [this] { m_controller->asNote(); });
    connect(m_controller.get(), &ShareIntakeController::changed, this, &ShareScreen::refresh);
    // Comes after all the widgets are made, as refresh uses them without a null check, apart from
    // m_audioNote.
    refresh();
}

ShareScreen::~ShareScreen() = default;

QWidget* ShareScreen::buildPreview()
{
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("sharePreview"));
    // The selector names this one frame. A plain QFrame rule would also draw the border around the
    // labels inside, as a QLabel is a QFrame too.
    setThemedStyleSheet(card, [](const AppPalette& c) {
        return QStringLiteral(
                   "QFrame#sharePreview { background: %1; border: 1px solid %2; border-radius: 12px; }")
            .arg(c.surface.name(), c.divider.name());
    });
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    const SharePayload& payload = m_controller->payload();
    if (const QString text = sharedText(payload); !text.isEmpty()) {
        auto* preview = new BidiText(text, card);
        preview->setObjectName(QStringLiteral("sharedText"));
        preview->setWordWrap(true);
        preview->setMaxLines(6);
        setThemedTextColor(preview, &AppPalette::text, QStringLiteral("font-size: 13px;"));
        column->addWidget(preview);
    }
    for (const SharedFile& file : payload.files)
        column->addWidget(fileRow(file, card));
    if (firstAudio(payload)) {
        // Made only when audio is shared and left null otherwise. Its text is set in refresh, so
        // that it follows the language.
        m_audioNote = new QLabel(card);
        m_audioNote->setObjectName(QStringLiteral("shareAudioNote"));
        m_audioNote->setTextFormat(Qt::PlainText);
        m_audioNote->setWordWrap(true);
        setThemedTextColor(m_audioNote, &AppPalette::neutral500, QStringLiteral("font-size: 11px;"));
        column->addWidget(m_audioNote);
    }
    return card;
}

bool ShareScreen::showsSpinner() const
{
    return m_pages->currentWidget() == m_spinner;
}

std::vector<ShareChoiceRow*> ShareScreen::choices() const
{
    std::vector<ShareChoiceRow*> shown;
    // isHidden tells whether the row itself was hidden, so the answer also holds while the spinner
    // covers the choices; isVisible would be false then.
    if (!m_mainRow->isHidden())
        shown.push_back(m_mainRow);
    shown.insert(shown.end(), m_otherRows.begin(), m_otherRows.end());
    shown.push_back(m_newListRow);
    shown.push_back(m_noteRow);
    return shown;
}

void ShareScreen::leave(const std::optional<QString>& next)
{
    // Not a pop: the voice sheet may have opened its note over this page, and that note stays.
    auto* router = qobject_cast<Router*>(parentWidget());
    if (!router)
        return;
    // The router is held in a local and no member is used after this call, as removing the page
    // may destroy it.
    router->remove(this);
    if (next)
        router->push(*next);
}

void ShareScreen::askForNewList()
{
    const AppLocalizations& l10n = m_controller->l10n();
    // The prompt answers later, when the controller may be gone. No name or an empty one creates
    // nothing.
    QPointer<ShareIntakeController> controller(m_controller.get());
    continueOn(
        this, promptText(this, l10n, l10n.newListHint(), l10n.newListTitle(), l10n.create()),
        [controller](const std::optional<QString>& name) {
            if (controller && name && !name->isEmpty())
                controller->asTaskInNewList(*name);
        },
        [](std::exception_ptr) {});
}

void ShareScreen::refresh()
{
    // Texts are set anew on each run, as the signal also tells of a changed language.
    const AppLocalizations& l10n = m_controller->l10n();
    if (m_audioNote)
        m_audioNote->setText(l10n.shareIntakeAudioFirst());
    m_taskBar->setTitle(l10n.shareIntakeAddAsTaskOn());
    m_mainRow->setLabel(l10n.shareIntakeMainList());
    m_mainRow->setHidden(!m_controller->mainList());
    m_newListRow->setLabel(l10n.shareIntakeNewList());
    m_orBar->setTitle(l10n.shareIntakeOr());
    m_noteRow->setLabel(l10n.shareIntakeAsNote());
    m_error->setText(m_controller->error().value_or(QString()));
    m_error->setHidden(!m_controller->error());
    refreshLists();
    m_pages->setCurrentIndex(m_controller->busy() ? 0 : 1);
}

void ShareScreen::refreshLists()
{
    std::vector<db::TaskList> lists = m_controller->otherLists();
    const auto sameRow = [](const db::TaskList& a, const db::TaskList& b) {
        return a.id == b.id && a.name == b.name && a.color == b.color;
    };
    // Rows stay while ids, names, colours and order are the same. This is more than a saving: when
    // no audio is shared, a click on a list row comes back here through asTask, start and changed
    // before the click is over, and a needless rebuild would delete the row that is still handling
    // it.
    if (std::equal(lists.begin(), lists.end(), m_shownLists.begin(), m_shownLists.end(), sameRow))
        return;
    // Deleting a widget also takes it out of its layout, so m_listRows needs no call of its own.
    for (ShareChoiceRow* row : m_otherRows)
        delete row;
    m_otherRows.clear();
    for (const db::TaskList& list : lists) {
        auto* row = new ShareChoiceRow(dotOf(list.color), list.name, m_mainRow->parentWidget());
        // The handler keeps a copy of the id, as the list it comes from is a local that is moved
        // away below.
        connect(row, &QPushButton::clicked, this, [this, id = list.id] { m_controller->asTask(id, false); });
        m_listRows->addWidget(row);
        m_otherRows.push_back(row);
    }
    m_shownLists = std::move(lists);
}

} // namespace tavrik::ui
