/*
 * Lays a dimming widget over the whole window and places a panel on it, either sliding up from the
 * bottom or standing in the centre. panelRect() works out the panel's place from the current
 * sizes, and opening, window resizes and content changes all go through it. The event filters on
 * the window and the panel report those changes. m_closing marks a sheet that is on its way out,
 * which stops further layout and a second close.
 */
#include "features/shared/bottom_sheet.h"

#include "core/theme/themed_look.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {
constexpr int maxPanelWidth = 640;
constexpr int topGap = 48;
constexpr int maxCardWidth = 420;
// The least room a centred card leaves to the window's edges, where the dimmed window can be clicked.
constexpr int cardMargin = 24;
// openOver() finds sheets by this name, so the constructor has to set it.
constexpr const char* sheetName = "bottomSheet";
} // namespace

BottomSheet::BottomSheet(QWidget* anyWidgetOfWindow, QWidget* content, double heightFraction,
                         Placement placement)
    : QWidget(anyWidgetOfWindow->window())
    , m_host(anyWidgetOfWindow->window())
    , m_panel(new QFrame(this))
    , m_content(content)
    , m_heightFraction(placement == Placement::centre ? 0.0 : heightFraction)
    , m_placement(placement)
    , m_slide(m_panel, "geometry")
{
    setObjectName(QString::fromLatin1(sheetName));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    m_panel->setAutoFillBackground(true);
    const bool centred = placement == Placement::centre;
    setThemedStyleSheet(m_panel, [centred](const AppPalette& colors) {
        return QStringLiteral("QFrame#bottomSheetPanel { background: %1; border-top-left-radius: 16px;"
                              " border-top-right-radius: 16px; %2 }")
            .arg(colors.surface.name(), centred ? QStringLiteral("border-bottom-left-radius: 16px;"
                                                                 " border-bottom-right-radius: 16px;")
                                                : QString());
    });
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, centred ? 0 : 10, 0, 0);
    layout->setSpacing(6);
    if (!centred) {
        auto* handle = new QFrame(m_panel);
        handle->setFixedSize(36, 4);
        setThemedStyleSheet(handle, [](const AppPalette& colors) {
            return QStringLiteral("background: %1; border-radius: 2px;").arg(colors.neutral400.name());
        });
        layout->addWidget(handle, 0, Qt::AlignHCenter);
    }
    // The content now belongs to the panel and is deleted with the sheet.
    content->setParent(m_panel);
    layout->addWidget(content, 1);
    m_slide.setDuration(200);
    m_slide.setEasingCurve(QEasingCurve::OutCubic);
    // Layout requests are ignored while the panel slides, so content that changed its size
    // meanwhile is caught up with here.
    connect(&m_slide, &QPropertyAnimation::finished, this, [this] {
        if (!m_closing && m_heightFraction <= 0)
            m_panel->setGeometry(panelRect());
    });
    m_host->installEventFilter(this);
    m_panel->installEventFilter(this);
    hide();
}

BottomSheet* BottomSheet::openOver(QWidget* anyWidgetOfWindow)
{
    const auto sheets = anyWidgetOfWindow->window()->findChildren<BottomSheet*>(
        QString::fromLatin1(sheetName), Qt::FindDirectChildrenOnly);
    for (BottomSheet* sheet : sheets) {
        // A closed sheet stays a child of the window until its deferred deletion runs, so it has
        // to be skipped.
        if (!sheet->m_closing)
            return sheet;
    }
    return nullptr;
}

// For a bottom panel with fraction 0.5 in a 1000 by 800 window, the width is 640 and the height
// min(400, 752) = 400, which gives x = 180 and y = 400. Both placements read the sheet's own size,
// so that must be set first.
QRect BottomSheet::panelRect() const
{
    if (m_placement == Placement::centre) {
        // A 1000 wide window gives the full 420, a 400 wide one gives 352, and the outer max keeps
        // a very narrow one from going negative.
        const int width = std::max(0, std::min(this->width() - 2 * cardMargin, maxCardWidth));
        const QLayout* layout = m_panel->layout();
        // Wrapped text gets taller as it gets narrower, so the width is settled first and the
        // height asked for that width.
        const int wanted =
            layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->sizeHint().height();
        const int height = std::max(0, std::min(wanted, this->height() - 2 * cardMargin));
        return {(this->width() - width) / 2, (this->height() - height) / 2, width, height};
    }
    const int width = std::min(this->width(), maxPanelWidth);
    const int available = std::max(0, height() - topGap);
    int panelHeight =
        m_heightFraction > 0 ? int(height() * m_heightFraction) : m_panel->layout()->sizeHint().height() + 16;
    panelHeight = std::min(panelHeight, available);
    return {(this->width() - width) / 2, height() - panelHeight, width, panelHeight};
}

void BottomSheet::open()
{
    // Has to be read before setFocus() below moves the keyboard to the sheet.
    m_focusBefore = QApplication::focusWidget();
    setGeometry(m_host->rect());
    show();
    raise();
    setFocus();
    const QRect target = panelRect();
    m_slide.stop();
    if (m_placement == Placement::centre) {
        m_panel->setGeometry(target);
        return;
    }
    // Starts one panel height lower, which is just below the window's bottom edge: a panel resting
    // at y = 400 with height 400 starts at y = 800.
    m_slide.setStartValue(target.translated(0, target.height()));
    m_slide.setEndValue(target);
    m_slide.start();
}

void BottomSheet::closeSheet()
{
    // Keeps closed() to one emission, even when a handler of that signal calls closeSheet() again.
    if (m_closing)
        return;
    m_closing = true;
    m_slide.stop();
    if (m_host)
        m_host->removeEventFilter(this);
    // Looked up before close(), because hiding the sheet moves the focus. No focus at all also
    // counts as the sheet having had it.
    QWidget* focused = QApplication::focusWidget();
    const bool hadKeyboard = !focused || focused == this || isAncestorOf(focused);
    // Emitted while the sheet is still open, so a handler can still read the content. Deletion on
    // close is deferred, which keeps the members usable after close() below.
    emit closed();
    close();
    // Unless what the sheet did took the keyboard elsewhere.
    if (hadKeyboard && m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::PopupFocusReason);
}

// Qt passes a Tab request from a child up through its parents, so this also decides for the
// controls inside the content.
bool BottomSheet::focusNextPrevChild(bool next)
{
    // The window below is dimmed and out of reach: Tab never walks into it.
    QWidget* focused = QApplication::focusWidget();
    QWidget* from = focused && isAncestorOf(focused) ? focused : this;
    const auto step = [next](QWidget* widget) {
        return next ? widget->nextInFocusChain() : widget->previousInFocusChain();
    };
    // The focus chain is a ring through the whole window, so widgets outside the sheet are stepped
    // over and the walk ends back at its start.
    for (QWidget* widget = step(from); widget != from; widget = step(widget)) {
        if (isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() &&
            widget->isEnabled()) {
            widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    // Reported as handled even when no other control was found, so the focus stays where it is.
    return true;
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 90));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    // A press the panel's widgets leave unhandled also arrives here, so the position has to be
    // checked before closing.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeSheet();
}

void BottomSheet::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeSheet();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host && event->type() == QEvent::Resize && !m_closing) {
        setGeometry(m_host->rect());
        // A running slide would overwrite the new geometry on its next step, so it ends and the
        // panel goes straight to its final place.
        m_slide.stop();
        m_panel->setGeometry(panelRect());
    }
    // Content that grows or shrinks while shown takes the panel with it.
    if (watched == m_panel && event->type() == QEvent::LayoutRequest && m_heightFraction <= 0 && !m_closing &&
        isVisible() && m_slide.state() != QAbstractAnimation::Running)
        m_panel->setGeometry(panelRect());
    // The base returns false, so the window and the panel still handle the events seen here.
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrik::ui
