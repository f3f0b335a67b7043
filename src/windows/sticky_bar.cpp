/*
 * Paints a coloured strip with a title and buttons, and moves the window when dragged. Clicks are
 * passed to the callbacks given at construction; the pin button does not change the pinned state
 * itself, which is set through setPinned(). The full title, the colour and the pinned state are
 * kept in members, and elideTitle(), paintEvent() and paintPin() derive from them what is seen. A
 * drag the bar carries out itself runs over press, move and release, which share m_grab.
 */
#include "windows/sticky_bar.h"

#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "l10n/gen/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QWindow>

namespace tavrik::windows {

namespace {

constexpr int iconSize = 16;

const char* openInNewShape =
    R"(<path d="M13.5 4.5h6v6"/><path d="M19.5 4.5l-8 8"/><path d="M17.5 14v5.5h-13v-13h5.5"/>)";
const char* pinOutlineShape = R"(<path d="M9 4h6l-1 6 3 3H7l3-3z"/><path d="M12 13v7"/>)";
// Same paths as the outline, with only the head filled, so the pin keeps its shape and place when
// it is toggled.
const char* pinFilledShape = R"(<path d="M9 4h6l-1 6 3 3H7l3-3z" fill="C"/><path d="M12 13v7"/>)";

QToolButton* barButton(QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setIconSize({iconSize, iconSize});
    button->setFixedSize(26, 26);
    // Without a cursor of its own the button would inherit the bar's move cursor.
    button->setCursor(Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"
                                         "QToolButton:hover { background: rgba(255,255,255,0.18); "
                                         "border-radius: 13px; }"));
    return button;
}

} // namespace

StickyBar::StickyBar(Actions actions, QWidget* parent)
    : QWidget(parent)
    , m_actions(std::move(actions))
    , m_row(new QHBoxLayout(this))
    , m_title(new QLabel(this))
    , m_openApp(barButton(this))
    , m_pin(barButton(this))
    , m_close(barButton(this))
{
    setObjectName(QStringLiteral("stickyBar"));
    setFixedHeight(height);
    setCursor(Qt::SizeAllCursor);
    // Even on both sides: the row mirrors in a right-to-left interface, its margins do not.
    m_row->setContentsMargins(10, 0, 10, 0);
    m_row->setSpacing(2);

    m_title->setTextFormat(Qt::PlainText);
    m_title->setStyleSheet(
        QStringLiteral("color: white; background: transparent; font-size: 12.5px; font-weight: bold;"));
    // The title's own width is ignored, so a long one cannot widen the window. The label gets what
    // the buttons leave over, and elideTitle() fits the text to that.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_row->addWidget(m_title, 1);
    m_row->addWidget(m_openApp);
    m_row->addWidget(m_pin);
    m_row->addWidget(m_close);

    m_openApp->setObjectName(QStringLiteral("stickyOpenApp"));
    m_openApp->setIcon(ui::shapeIcon(openInNewShape, Qt::white, iconSize));
    m_pin->setObjectName(QStringLiteral("stickyPin"));
    m_close->setObjectName(QStringLiteral("stickyClose"));
    m_close->setIcon(ui::makeIcon(ui::Icon::close, Qt::white, iconSize));
    connect(m_openApp, &QToolButton::clicked, this, [this] { m_actions.openApp(); });
    connect(m_pin, &QToolButton::clicked, this, [this] { m_actions.togglePin(); });
    connect(m_close, &QToolButton::clicked, this, [this] { m_actions.close(); });
    setColor(std::nullopt);
    // m_pinned starts as true, so the filled pin shows until setPinned() says otherwise. The
    // tooltips stay empty until retranslate() supplies them.
    paintPin();
}

void StickyBar::setTitle(const QString& title)
{
    m_fullTitle = title;
    // The title reads in its own direction, whatever the interface's.
    m_title->setLayoutDirection(title.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
    // Set against the bar's start edge, as the interface reads, whichever way the title itself runs.
    const Qt::Alignment start = layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    // AlignAbsolute keeps the label from mirroring left and right by its own direction. In a
    // left-to-right interface a Hebrew title makes the label right-to-left, and a plain AlignLeft
    // would put it at the right edge.
    m_title->setAlignment(Qt::AlignVCenter | Qt::AlignAbsolute | start);
    elideTitle();
}

void StickyBar::setColor(const std::optional<QString>& hex)
{
    const QColor color = ui::AppColors::fromHex(hex);
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void StickyBar::setPinned(bool pinned)
{
    m_pinned = pinned;
    paintPin();
}

void StickyBar::setTrailing(QWidget* trailing)
{
    // The same widget again must end here, or it would be deleted and then inserted.
    if (m_trailing == trailing)
        return;
    // Deleted at once, which also takes it out of the row. Whoever handed it over must drop any
    // pointer to it.
    delete m_trailing;
    m_trailing = trailing;
    // Index 1 is the place between the title and the button that opens the app; inserting it also
    // makes the bar its parent.
    if (m_trailing)
        m_row->insertWidget(1, m_trailing);
}

void StickyBar::retranslate(const AppLocalizations& l10n)
{
    m_openApp->setToolTip(l10n.stickyOpenApp());
    m_close->setToolTip(l10n.close());
    // Both texts are kept, because setPinned() switches between them later without having the
    // localizations at hand.
    m_pinTip = l10n.stickyPin();
    m_unpinTip = l10n.stickyUnpin();
    paintPin();
}

void StickyBar::paintPin()
{
    if (m_pinned) {
        m_pin->setIcon(ui::shapeIcon(pinFilledShape, Qt::white, iconSize));
        m_pin->setToolTip(m_unpinTip);
    } else {
        QColor faded(Qt::white);
        faded.setAlphaF(0.6);
        m_pin->setIcon(ui::shapeIcon(pinOutlineShape, faded, iconSize));
        m_pin->setToolTip(m_pinTip);
    }
}

void StickyBar::elideTitle()
{
    // The text is always cut from m_fullTitle and never from what the label shows, so a wider bar
    // brings the missing letters back.
    const int width = std::max(0, m_title->width());
    m_title->setText(m_title->fontMetrics().elidedText(m_fullTitle, Qt::ElideRight, width));
}

void StickyBar::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The title's alignment depends on the bar's direction, so the same title is set once more to
    // work it out again.
    if (event->type() == QEvent::LayoutDirectionChange)
        setTitle(m_fullTitle);
}

void StickyBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

void StickyBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    elideTitle();
}

void StickyBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    QWidget* top = window();
    // The window system moves the window where it offers to; elsewhere the bar follows the pointer.
    if (top->windowHandle() && top->windowHandle()->startSystemMove())
        return;
    // The pointer's distance from the frame's corner, which is also the point move() places.
    // Pressed at (500, 300) with the frame at (420, 290), it is (80, 10); a pointer at (510, 320)
    // then puts the window at (430, 310).
    m_grab = event->globalPosition().toPoint() - top->frameGeometry().topLeft();
}

void StickyBar::mouseMoveEvent(QMouseEvent* event)
{
    // m_grab is empty while the window system does the moving, so the two never compete for the
    // position.
    if (m_grab && (event->buttons() & Qt::LeftButton))
        window()->move(event->globalPosition().toPoint() - *m_grab);
}

void StickyBar::mouseReleaseEvent(QMouseEvent* event)
{
    m_grab.reset();
    QWidget::mouseReleaseEvent(event);
}

} // namespace tavrik::windows
