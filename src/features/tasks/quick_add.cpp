/*
 * A one-line entry with a submit and a close button, for which the caller supplies both actions.
 * Enter and the submit button lead to submit(), which empties the field, passes the trimmed title
 * on and keeps the future only to react to a failure. Submitting does not close the row: only the
 * close button calls onClose.
 */
#include "features/tasks/quick_add.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "features/tasks/add_title_field.h"
#include "features/tasks/task_row_icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace tavrik::ui {

QuickAdd::QuickAdd(const QString& hint, Submit onSubmit, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_field(new AddTitleField(this))
    , m_submit(new QToolButton(this))
    , m_close(new QToolButton(this))
{
    // Read once here, so the icons keep the colors that were current when the row was built.
    const AppPalette& colors = AppColors::current();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 8, 8, 4);
    layout->setSpacing(4);
    m_field->setPlaceholderText(hint);
    QFont font = m_field->font();
    // 13 pixels at 96 dpi given in points: 13 * 72 / 96 = 9.75.
    font.setPointSizeF(13 * 72.0 / 96.0);
    m_field->setFont(font);
    new AutoDirection(m_field);
    layout->addWidget(m_field, 1);
    m_submit->setAutoRaise(true);
    m_submit->setIcon(checkMarkIcon(colors.accent700, 18));
    m_submit->setIconSize(QSize(18, 18));
    layout->addWidget(m_submit);
    m_close->setAutoRaise(true);
    m_close->setIcon(makeIcon(Icon::close, colors.neutral500, 18));
    m_close->setIconSize(QSize(18, 18));
    layout->addWidget(m_close);

    connect(m_field, &QLineEdit::returnPressed, this, &QuickAdd::submit);
    connect(m_submit, &QToolButton::clicked, this, &QuickAdd::submit);
    // onClose may be empty, and the button then does nothing; onSubmit has no such check and must
    // be callable.
    connect(m_close, &QToolButton::clicked, this, [onClose = std::move(onClose)] {
        if (onClose)
            onClose();
    });
}

// Runs at every show, so a row that was hidden and is shown again takes the focus anew.
void QuickAdd::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

void QuickAdd::submit()
{
    const QString title = m_field->text().trimmed();
    if (title.isEmpty())
        return;
    // Emptied before the write is started, so the next title can be typed while it runs and a
    // repeated Enter stops at the empty check.
    m_field->clear();
    QFuture<void> written = m_onSubmit(title);
    // A failed write gives the title back when nothing new has been typed since, so it is not lost.
    written.onFailed(this, [field = QPointer<QLineEdit>(m_field), title] {
        if (field && field->text().isEmpty())
            field->setText(title);
    });
}

} // namespace tavrik::ui
