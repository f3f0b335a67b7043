/*
 * Draws the ongoing task as a rounded card with a coloured bar, a caption, the title and two
 * buttons. The controller holds the task; each of its changes, and each theme change, runs
 * refresh(), which copies texts, colours and icons into the child widgets or hides the card. The
 * buttons call the controller, whose undo offers come back as an undo bar, while a click elsewhere
 * on the card opens the task's editor through the hooks.
 */
#include "features/home/focus_card.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "features/shared/icons.h"
#include "features/tasks/undo_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int barWidth = 4;
constexpr int barHeight = 40;
constexpr const char* openCircle = R"(<circle cx="12" cy="12" r="9"/>)";
constexpr const char* doneCircle =
    R"(<circle cx="12" cy="12" r="9.5" fill="C"/><path d="M7.5 12.5l3 3 6-6.5" stroke="B"/>)";

QToolButton* iconButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

FocusCard::FocusCard(AppServices& appServices, TaskRowHooks hooks, QWidget* parent)
    : QFrame(parent)
    , m_appServices(appServices)
    , m_hooks(std::move(hooks))
    , m_controller(new FocusCardController(appServices, this))
    , m_play(new QLabel(this))
    , m_caption(new QLabel(this))
    , m_title(new BidiText({}, this))
    , m_done(iconButton(this))
    , m_stop(iconButton(this))
{
    setObjectName(QStringLiteral("focusCard"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    row->setSpacing(10);
    // The bar is painted in this room; no spacing is added next to a spacer.
    row->addSpacing(barWidth + 10);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(2);
    auto* first = new QHBoxLayout;
    first->setSpacing(6);
    first->addWidget(m_play);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setObjectName(QStringLiteral("focusCaption"));
    first->addWidget(m_caption, 1);
    lines->addLayout(first);
    m_title->setMaxLines(2);
    m_title->setObjectName(QStringLiteral("focusTitle"));
    lines->addWidget(m_title);
    row->addLayout(lines, 1);
    m_stop->setIconSize(QSize(16, 16));
    row->addWidget(m_done, 0, Qt::AlignVCenter);
    row->addWidget(m_stop, 0, Qt::AlignVCenter);

    // A button accepts its own left clicks, so they do not reach the card's mouse handlers and
    // open the editor as well.
    connect(m_done, &QToolButton::clicked, this, [this] { m_controller->toggle(); });
    connect(m_stop, &QToolButton::clicked, this, [this] { m_controller->stop(); });
    connect(m_controller, &FocusCardController::changed, this, &FocusCard::refresh);
    connect(m_controller, &FocusCardController::undoOffered, this,
            [this](const QString& message, const std::function<void()>& undo) {
                // The language is read when the undo is offered, so the bar follows a change made
                // after the card was built.
                showUndo(this, m_appServices.localizationProvider.read().l10n(), message, undo,
                         &m_appServices.timers());
            });
    // Colours are baked into pixmaps, icons and palettes, so a new theme needs a full refresh and
    // not just a repaint.
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &FocusCard::refresh);
    // The controller already emitted changed() in its constructor, before the connections above,
    // so the first state has to be fetched here.
    refresh();
}

void FocusCard::refresh()
{
    const auto task = m_controller->task();
    // A hidden widget gets no room from its layout. The children keep their old content meanwhile,
    // which the next refresh with a task replaces.
    setVisible(task.has_value());
    if (!task)
        return;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const AppPalette& palette = AppColors::current();
    m_barColor = AppColors::fromHex(task->color);

    m_play->setPixmap(iconPixmap(Icon::play, palette.accent700, 12, devicePixelRatioF()));
    QFont captionFont = m_caption->font();
    // An absolute 7.5 points, not a share of the current size: the font is read back from the
    // label, and scaling it would shrink the caption at each refresh.
    captionFont.setPointSizeF(10 * 0.75);
    captionFont.setWeight(QFont::Black);
    captionFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_caption->setFont(captionFont);
    QString caption = l10n.focusOngoing().toUpper();
    // Added after toUpper(), so the list's name keeps its own case. While the list is unknown, the
    // caption is just the first part.
    if (const auto list = m_controller->listLabel())
        caption += QStringLiteral("  · ") + *list;
    m_caption->setText(caption);
    QPalette captionPalette = m_caption->palette();
    captionPalette.setColor(QPalette::WindowText, palette.neutral500);
    m_caption->setPalette(captionPalette);

    // Starts from the card's font and sets the strike-out either way, so reopening a task clears
    // the line.
    QFont titleFont = font();
    titleFont.setBold(true);
    titleFont.setStrikeOut(task->done);
    m_title->setFont(titleFont);
    m_title->setText(task->title);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, task->done ? palette.neutral400 : palette.text);
    m_title->setPalette(titlePalette);

    // The icon shows the state the task is in, while the tooltip names what a click would do: a
    // done task has the filled circle and the "not done" text.
    m_done->setIcon(shapeIcon(task->done ? doneCircle : openCircle,
                              task->done ? palette.accent : palette.neutral500, 22));
    m_done->setToolTip(task->done ? l10n.focusMarkNotDone() : l10n.focusDone());
    // The buttons have no text, so assistive tools depend on this name.
    m_done->setAccessibleName(m_done->toolTip());
    m_stop->setIcon(makeIcon(Icon::close, palette.neutral400, 16));
    m_stop->setToolTip(l10n.focusStop());
    m_stop->setAccessibleName(l10n.focusStop());
    // The labels repaint themselves; the bar is drawn by paintEvent() with m_barColor and needs
    // this.
    update();
}

void FocusCard::mousePressEvent(QMouseEvent* event)
{
    // Accepting the left press is what brings the matching release to the card; other buttons pass
    // to the parent.
    event->setAccepted(event->button() == Qt::LeftButton);
}

void FocusCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The task is read at the release, so the editor gets the one shown now, or does not open if
    // the task ended during the press. The release arrives even when the pointer has left the
    // card, and the rectangle check lets the user cancel that way.
    const auto task = m_controller->task();
    if (event->button() == Qt::LeftButton && task && rect().contains(event->position().toPoint()))
        m_hooks.openEditor(*task);
}

void FocusCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::accent100());
    painter.drawRoundedRect(QRectF(rect()), 14, 14);
    painter.setBrush(m_barColor);
    // The bar keeps 12 pixels from the leading edge. In a right-to-left card 300 wide and 60 high,
    // x is 300 - 12 - 4 = 284 and the top is (60 - 40) / 2 = 10.
    const int x = layoutDirection() == Qt::RightToLeft ? width() - 12 - barWidth : 12;
    painter.drawRoundedRect(QRectF(x, (height() - barHeight) / 2.0, barWidth, barHeight), 2, 2);
}

} // namespace tavrik::ui
