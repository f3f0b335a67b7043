/*
 * Lays out a bar in one horizontal row and keeps its own texts and margins in step with the
 * language and the layout direction. The add methods append to the row, so the order of the calls
 * is the order on screen; exitButton() only makes a button and leaves the placing to the caller.
 * Texts go through follow(), which applies them at once and again at each language change. Exit
 * buttons close their page through closeDetail() and carry a filter for Space and Select.
 */
#include "features/shared/title_bar.h"

#include "core/l10n/localization.h"
#include "core/theme/keyboard_focus.h"
#include "features/shared/master_detail.h"
#include "features/shared/shell_menu_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace tavrik::ui {

namespace {

// A page is left by key only from an exit button that shows it has the keyboard. The focus can land on
// it unseen, as the window is made active again after a dialog, and the first Space typed would close
// the page.
class LeaveOnlyWhenFramed final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the event. The focus frame is checked at the press only, and the
    // answer is kept in m_swallowing for the release, even if the frame has appeared or gone in
    // between.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        // The release goes where its press went, so the button is never left half pressed.
        if (event->type() == QEvent::KeyPress)
            m_swallowing = !showsFocusFrame(static_cast<QWidget*>(watched));
        return m_swallowing;
    }

private:
    bool m_swallowing = false;
};

} // namespace

TitleBar::TitleBar(Localization& localization, QWidget* parent, Gaps gaps)
    : QWidget(parent)
    , m_localization(localization)
    , m_gaps(gaps)
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("titleBar"));
    setAttribute(Qt::WA_StyledBackground);
    m_row->setSpacing(8);
    placeMargins();
}

TitleBar::TitleBar(Localization& localization, QWidget* parent)
    : TitleBar(localization, parent, Gaps{})
{
}

QToolButton* TitleBar::exitButton(QWidget* page, Exit exit)
{
    const bool pane = exit == Exit::paneClose;
    auto* button = new ShellIconButton(pane ? QStringLiteral(":/assets/icons/close.svg")
                                            : QStringLiteral(":/assets/icons/back.svg"),
                                       this, !pane);
    button->setObjectName(pane ? QStringLiteral("paneClose") : QStringLiteral("backButton"));
    // The page is the connection's context, so a button that outlives its page does nothing.
    connect(button, &QToolButton::clicked, page, [page] { closeDetail(page); });
    // The filter is a child of the button and is deleted with it.
    button->installEventFilter(new LeaveOnlyWhenFramed(button));
    follow(button, [button, pane](const AppLocalizations& l10n) {
        button->setToolTip(pane ? l10n.close() : l10n.back());
    });
    return button;
}

QToolButton* TitleBar::addExit(QWidget* page, Exit exit)
{
    QToolButton* button = exitButton(page, exit);
    m_row->addWidget(button);
    return button;
}

QToolButton* TitleBar::addMenu()
{
    auto* button = new ShellMenuButton(m_localization, this);
    m_row->addWidget(button);
    return button;
}

QLabel* TitleBar::addTitle(Text text)
{
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("titleBarTitle"));
    m_title->setTextFormat(Qt::PlainText);
    m_row->addWidget(m_title, 1);
    // Without a text the label stays empty until setTitle(). With one, a title set by setTitle()
    // lasts until the next language change writes the text again.
    if (text) {
        QLabel* title = m_title;
        follow(title,
               [title, text = std::move(text)](const AppLocalizations& l10n) { title->setText(text(l10n)); });
    }
    return m_title;
}

void TitleBar::setTitle(const QString& title)
{
    if (m_title)
        m_title->setText(title);
}

QString TitleBar::title() const
{
    return m_title ? m_title->text() : QString();
}

void TitleBar::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LayoutDirectionChange)
        placeMargins();
    QWidget::changeEvent(event);
}

void TitleBar::placeMargins()
{
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // With the default gaps the left and right margins are 8 and 4, and 4 and 8 in a right-to-left
    // layout.
    m_row->setContentsMargins(rtl ? m_gaps.trailing : m_gaps.leading, m_gaps.vertical,
                              rtl ? m_gaps.leading : m_gaps.trailing, m_gaps.vertical);
}

void TitleBar::follow(QWidget* widget, std::function<void(const AppLocalizations&)> apply)
{
    // The lambda captures the Localization object itself, not the bar. The connection ends with
    // the widget, so apply may hold a plain pointer to it.
    Localization& localization = m_localization;
    connect(&localization, &Localization::changed, widget,
            [apply, &localization] { apply(localization.l10n()); });
    apply(localization.l10n());
}

} // namespace tavrik::ui
