/*
 * Shows a short message over a window and takes it away again. show() dismisses the message in
 * place, creates the new one as a direct child of the window, starts its timer and places it. The
 * timer, the action button and a following show() all end in dismiss(), which takes effect once.
 * An event filter on the window has the toast placed again after a resize.
 */
#include "features/shared/toast.h"

#include "core/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace tavrik::ui {

namespace {
constexpr const char* toastName = "toast";
constexpr int toastMargin = 16;
constexpr int maxWidth = 560;
} // namespace

Toast::Toast(QWidget* host, const QString& text, Action action)
    : QFrame(host)
    , m_host(host)
    , m_text(new QLabel(text, this))
    , m_action(new QPushButton(action.label, this))
    , m_run(std::move(action.run))
{
    setObjectName(QString::fromLatin1(toastName));
    setAttribute(Qt::WA_StyledBackground);
    // Inverted colours stand out on either palette.
    const AppPalette& colors = AppColors::current();
    const QColor background = colors.isDark() ? QColor(0xE8, 0xEA, 0xF0) : QColor(0x1F, 0x22, 0x2B);
    const QColor foreground = colors.isDark() ? QColor(0x14, 0x16, 0x1D) : QColor(Qt::white);
    setStyleSheet(
        QStringLiteral("QFrame#toast { background: %1; border-radius: 10px; }"
                       " QFrame#toast QLabel { color: %2; font-size: 13px; }"
                       " QFrame#toast QPushButton { background: transparent; border: none; color: %3;"
                       " font-weight: 700; padding: 4px 8px; }")
            .arg(background.name(), foreground.name(),
                 (colors.isDark() ? colors.accent : colors.accent100).name()));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 10, 10, 10);
    layout->setSpacing(12);
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    layout->addWidget(m_text, 1);
    m_action->setCursor(Qt::PointingHandCursor);
    // Without a label the button is hidden and the toast is text alone.
    m_action->setVisible(!action.label.isEmpty());
    layout->addWidget(m_action);
    connect(m_action, &QPushButton::clicked, this, [this] {
        // The action runs last and from a copy: it may destroy the window, and this toast with it,
        // or show a new toast, and by then the old one is already dismissed.
        const auto run = m_run;
        dismiss();
        if (run)
            run();
    });
    host->installEventFilter(this);
}

Toast* Toast::show(QWidget* anyWidgetOfWindow, const QString& text, Action action,
                   std::chrono::milliseconds duration, TimerFactory* timers)
{
    QWidget* host = anyWidgetOfWindow->window();
    if (Toast* shown = current(host))
        shown->dismiss();
    auto* toast = new Toast(host, text, std::move(action));
    // dismiss() uses m_timer without a check, so it must be set before anything can dismiss the
    // toast.
    toast->m_timer = (timers ? timers : &QtTimerFactory::instance())->create();
    toast->m_timer->start(duration, [toast] { toast->dismiss(); });
    toast->place();
    // Qualified, because the static show() hides the inherited one.
    toast->QFrame::show();
    toast->raise();
    return toast;
}

Toast* Toast::current(QWidget* anyWidgetOfWindow)
{
    const auto toasts = anyWidgetOfWindow->window()->findChildren<Toast*>(QString::fromLatin1(toastName),
                                                                          Qt::FindDirectChildrenOnly);
    for (Toast* toast : toasts) {
        // A dismissed toast stays a child until the event loop deletes it, so it has to be skipped
        // here.
        if (!toast->m_dismissed)
            return toast;
    }
    return nullptr;
}

QString Toast::text() const
{
    return m_text->text();
}

void Toast::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    m_timer->stop();
    m_host->removeEventFilter(this);
    hide();
    deleteLater();
}

int Toast::bottomInset() const
{
    // A bar along the window's bottom edge (the narrow frame's tabs) stays reachable under the message.
    int inset = 0;
    for (const QWidget* bar : m_host->findChildren<QWidget*>()) {
        // Only widgets given properties of their own are asked: looking the name up among the declared
        // properties of every widget of a window of many cards costs about a millisecond a message.
        if (!bar->dynamicPropertyNames().contains(keepClearProperty) ||
            !bar->property(keepClearProperty).toBool() || !bar->isVisibleTo(m_host))
            continue;
        // A bar can sit deep inside the window, so its corner is mapped to window coordinates. In
        // a window 600 high, a bar starting at 552 gives an inset of 48.
        const QRect area(bar->mapTo(m_host, QPoint(0, 0)), bar->size());
        inset = std::max(inset, m_host->height() - area.top());
    }
    return inset;
}

void Toast::place()
{
    const int width = std::min(maxWidth, m_host->width() - 2 * toastMargin);
    // A window 1000 wide gives 560 and one 400 wide gives 368; a very narrow one still gets 120,
    // whatever is left of the margins.
    setFixedWidth(std::max(width, 120));
    // The width is fixed first, so that the wrapped text settles the height that move() needs.
    adjustSize();
    move((m_host->width() - this->width()) / 2, m_host->height() - bottomInset() - height() - toastMargin);
}

bool Toast::eventFilter(QObject* watched, QEvent* event)
{
    // Once the window's children have taken their new places too: a bar may come or go with the width.
    if (watched == m_host && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(this, &Toast::place, Qt::QueuedConnection);
    return QFrame::eventFilter(watched, event);
}

} // namespace tavrik::ui
