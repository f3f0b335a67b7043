/*
 * Shows the checklist of one parent as rows with an input line below for new items. User actions
 * go out through the functions in m_services, and none of the handlers here edits the list of rows
 * itself. The rows follow the items provider: its change signal runs refresh, which matches
 * existing rows to items by id, adds and drops rows, then puts them in order.
 */
#include "features/task_editor/sub_task_editor.h"

#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "features/shared/icons.h"
#include "features/task_editor/sub_task_row.h"
#include "platform/continue_on.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace tavrik::ui {

SubTaskEditor::SubTaskEditor(Services services, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_localization(localization)
    , m_list(new QWidget(this))
    , m_rows(new QVBoxLayout(m_list))
    , m_add(new QLineEdit(this))
{
    setObjectName(QStringLiteral("subTaskEditor"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(m_list);

    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(2, 0, 0, 0);
    addRow->setSpacing(8);
    auto* plus = new QLabel(this);
    plus->setPixmap(iconPixmap(Icon::plus, AppColors::neutral500(), 20, devicePixelRatioF()));
    addRow->addWidget(plus);
    m_add->setObjectName(QStringLiteral("addSubTask"));
    m_add->setFrame(false);
    new AutoDirection(m_add);
    addRow->addWidget(m_add, 1);
    layout->addLayout(addRow);

    connect(m_add, &QLineEdit::returnPressed, this, &SubTaskEditor::submit);
    connect(m_services.items, &ProviderNotifier::changed, this, &SubTaskEditor::refresh);
    connect(&m_localization, &Localization::changed, this, &SubTaskEditor::retranslate);
    retranslate();
    refresh();
}

QStringList SubTaskEditor::shownTitles() const
{
    QStringList titles;
    // The cast holds because refresh is the only place that fills m_rows, and it inserts nothing
    // but SubTaskRow widgets.
    for (int i = 0; i < m_rows->count(); ++i)
        titles << static_cast<SubTaskRow*>(m_rows->itemAt(i)->widget())->title();
    return titles;
}

SubTaskRow* SubTaskEditor::row(int index) const
{
    // An index out of range has no layout item and gives null.
    QLayoutItem* item = m_rows->itemAt(index);
    return item ? static_cast<SubTaskRow*>(item->widget()) : nullptr;
}

// Rows are kept by id and moved into the store's order, so focus and the row under the pointer survive.
void SubTaskEditor::refresh()
{
    const auto& value = m_services.items->value();
    // Without data the list is empty, so all rows go and the list area is hidden.
    const std::vector<db::SubTask> items = value.data.value_or(std::vector<db::SubTask>{});
    QHash<QString, SubTaskRow*> kept;
    for (const db::SubTask& item : items) {
        // Taking each matched row out of m_byId leaves only the rows whose items are gone. With
        // rows a, b, c and items c, a, d, b is left over and d gets a new row.
        SubTaskRow* row = m_byId.take(item.id);
        if (!row) {
            row = new SubTaskRow(item, m_list);
            // retranslate reaches only the rows that exist when the language changes, so a new row
            // gets its label here.
            row->setDeleteLabel(m_localization.l10n().checklistDelete());
            // Connected once, when the row is made. The item comes with the signal and the loop's
            // own is not captured, since the row outlives this pass and may be given newer data by
            // setItem.
            connect(row, &SubTaskRow::toggleRequested, this, [this](const db::SubTask& item) {
                // A failed write is only logged. Passing this as the context runs the handler in
                // the widget's thread.
                m_services.toggle(item).onFailed(this, [](const std::exception& error) {
                    qDebug().noquote() << "checklist write failed:" << error.what();
                });
            });
            connect(row, &SubTaskRow::deleteRequested, this, [this](const db::SubTask& item) {
                m_services.remove(item).onFailed(this, [](const std::exception& error) {
                    qDebug().noquote() << "checklist write failed:" << error.what();
                });
            });
        } else {
            row->setItem(item);
        }
        kept.insert(item.id, row);
    }
    for (SubTaskRow* gone : std::as_const(m_byId)) {
        m_rows->removeWidget(gone);
        // The row exists until the event loop deletes it, so it is hidden at once; the delay lets
        // it finish any event it is still handling.
        gone->hide();
        gone->deleteLater();
    }
    m_byId = kept;
    // Needs the dropped rows out of the layout first, or the positions would not match. From a, c
    // with items c, a, d: c is at 1 and moves to 0, a is then already at 1, and d, with index -1,
    // is inserted at 2.
    for (int i = 0; i < int(items.size()); ++i) {
        SubTaskRow* row = kept.value(items[std::size_t(i)].id);
        if (m_rows->indexOf(row) != i) {
            m_rows->removeWidget(row);
            m_rows->insertWidget(i, row);
        }
    }
    m_list->setVisible(!items.empty());
}

void SubTaskEditor::submit()
{
    const QString title = m_add->text().trimmed();
    // While a create is pending, another Return does nothing, so pressing it twice does not add
    // the item twice.
    if (title.isEmpty() || m_submitting)
        return;
    // Set before create is called, so that a result arriving at once is not followed by a late
    // true that would block the input for good.
    m_submitting = true;
    QPointer<SubTaskEditor> self(this);
    continueOn(
        this, m_services.create(title),
        [self] {
            self->m_submitting = false;
            // The input is emptied only after success, and the focus returns to it so that several
            // items can be entered in a row.
            self->m_add->clear();
            self->m_add->setFocus();
        },
        [self](std::exception_ptr) {
            // The typed text stays for another try.
            self->m_submitting = false;
        });
}

void SubTaskEditor::retranslate()
{
    const AppLocalizations& l10n = m_localization.l10n();
    m_add->setPlaceholderText(l10n.checklistAddHint());
    // Covers the rows already shown; on the first call from the constructor there are none.
    for (SubTaskRow* row : std::as_const(m_byId))
        row->setDeleteLabel(l10n.checklistDelete());
}

} // namespace tavrik::ui
