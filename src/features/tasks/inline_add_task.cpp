/*
 * A text field whose content decides both what stands at its end and what is submitted. Each text
 * change runs updateAddButton(), which swaps the check button with a blank widget, while Enter and
 * the button both end in submit(). That empties the field before it hands the title over, and
 * looks at the returned future only for a failure. Rows joined by shareTextWith() clear and refill
 * together.
 */
#include "features/tasks/inline_add_task.h"

#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/shared/icons.h"
#include "features/tasks/add_title_field.h"
#include "features/tasks/task_row_icons.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace tavrik::ui {

InlineAddTask::InlineAddTask(const AppLocalizations& l10n, const QString& hint, Submit onSubmit,
                             QMargins insets, QWidget* parent)
    : QWidget(parent)
    , m_onSubmit(std::move(onSubmit))
    , m_icon(new QLabel(this))
    , m_field(new AddTitleField(this))
    , m_add(new QToolButton(this))
    , m_placeholder(new QWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(insets);
    layout->setSpacing(0);
    layout->addWidget(m_icon);
    layout->addSpacing(10);

    m_field->setPlaceholderText(hint);
    m_field->setFrame(false);
    m_field->setTextMargins(0, 10, 0, 10);
    QFont font = m_field->font();
    // 13.5 pixels at 96 dpi given in points: 13.5 * 72 / 96 = 10.125.
    font.setPointSizeF(13.5 * 72.0 / 96.0);
    m_field->setFont(font);
    m_field->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    new AutoDirection(m_field);
    layout->addWidget(m_field, 1);

    m_add->setAutoRaise(true);
    m_add->setIconSize(QSize(18, 18));
    m_add->setFixedSize(40, 40);
    m_add->setToolTip(l10n.taskAdd());
    m_add->setAccessibleName(l10n.taskAdd());
    layout->addWidget(m_add);
    m_placeholder->setFixedSize(40, 40);
    layout->addWidget(m_placeholder);

    followTheme(this, [this] {
        const AppPalette& colors = AppColors::current();
        m_icon->setPixmap(iconPixmap(Icon::plus, colors.neutral400, 18, devicePixelRatioF()));
        m_add->setIcon(checkMarkIcon(colors.accent700, 18));
    });

    connect(m_field, &QLineEdit::returnPressed, this, &InlineAddTask::submit);
    connect(m_add, &QToolButton::clicked, this, &InlineAddTask::submit);
    connect(m_field, &QLineEdit::textChanged, this, &InlineAddTask::updateAddButton);
    // No textChanged has come yet, so without this call the button and the placeholder would both
    // show until the first edit.
    updateAddButton();
}

// A change in one field sets the other, whose own textChanged then comes back; the comparison
// stops it there. Otherwise setText() would run on the field being typed in and move its cursor to
// the end.
void InlineAddTask::shareTextWith(InlineAddTask& other)
{
    m_field->setText(other.m_field->text());
    const auto follow = [](QLineEdit* from, QLineEdit* to) {
        connect(from, &QLineEdit::textChanged, to, [to](const QString& text) {
            if (to->text() != text)
                to->setText(text);
        });
    };
    follow(m_field, other.m_field);
    follow(other.m_field, m_field);
}

// One of the two is always hidden and both are 40 by 40, so the field keeps its width when the
// first letter arrives. Spaces alone count as no text.
void InlineAddTask::updateAddButton()
{
    const bool hasText = !m_field->text().trimmed().isEmpty();
    m_add->setVisible(hasText);
    m_placeholder->setVisible(!hasText);
}

void InlineAddTask::submit()
{
    const QString title = m_field->text().trimmed();
    if (title.isEmpty())
        return;
    // Emptied before the write starts, so a second Enter finds no title and adds no duplicate.
    // This also hides the add button, so the focus goes to the field explicitly.
    m_field->clear();
    m_field->setFocus(Qt::OtherFocusReason);
    QFuture<void> written = m_onSubmit(title);
    // A failed write gives the title back when nothing new has been typed since, so it is not lost.
    written.onFailed(this, [field = QPointer<QLineEdit>(m_field), title] {
        if (field && field->text().isEmpty())
            field->setText(title);
    });
}

} // namespace tavrik::ui
