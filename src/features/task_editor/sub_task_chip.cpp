/*
 * Shows how much of one parent's checklist is done, as an icon and a count. Every chip listens to
 * the shared provider of all items and picks out its own parent's count, so no chip needs a query
 * of its own. A change of items or of language runs refresh, which sets the visibility, colours
 * and text together.
 */
#include "features/task_editor/sub_task_chip.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "features/task_editor/editor_icons.h"

#include <QHBoxLayout>
#include <QLabel>

namespace tavrik::ui {

SubTaskChip::SubTaskChip(AppServices& appServices, const QString& parentId, QWidget* parent)
    : SubTaskChip(EditorProviders::of(appServices), appServices.localizationProvider.read(), parentId, parent)
{
}

SubTaskChip::SubTaskChip(EditorProviders& editorProviders, Localization& localization,
                         const QString& parentId, QWidget* parent)
    : QWidget(parent)
    , m_providers(editorProviders)
    , m_localization(localization)
    , m_parentId(parentId)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
{
    setObjectName(QStringLiteral("subTaskChip"));
    // A plain QWidget subclass paints its style sheet background only with this attribute; without
    // it the chip would have no rounded fill.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 7, 1);
    layout->setSpacing(3);
    layout->addWidget(m_icon);
    m_text->setTextFormat(Qt::PlainText);
    layout->addWidget(m_text);
    connect(&m_providers.allSubTasksProvider, &ProviderNotifier::changed, this, &SubTaskChip::refresh);
    connect(&m_localization, &Localization::changed, this, &SubTaskChip::refresh);
    refresh();
}

QString SubTaskChip::text() const
{
    // isHidden asks whether the chip itself was hidden, not whether it is on screen, so the text
    // can be read before the window is shown.
    return isHidden() ? QString() : m_text->text();
}

void SubTaskChip::refresh()
{
    // A parent without an entry gives the default 0 of 0, which covers both an empty checklist and
    // items still loading.
    const SubTaskCount count = m_providers.subTaskCounts().value(m_parentId);
    // Has to come before the comparison below, where 0 of 0 would pass as complete.
    if (count.total == 0) {
        hide();
        return;
    }
    m_complete = count.done == count.total;
    // 3 of 3 gets the accent colours, 2 of 3 the neutral ones.
    const QColor foreground = m_complete ? AppColors::accent700() : AppColors::neutral500();
    const QColor background = m_complete ? AppColors::accent100() : AppColors::current().fill;
    m_icon->setPixmap(editorPixmap(EditorIcon::checklist, foreground, 12, devicePixelRatioF()));
    m_text->setText(m_localization.l10n().subTaskProgress(count.done, count.total));
    // The first rule is bound to the chip's object name, so the fill and radius stay off the two
    // labels.
    setStyleSheet(QStringLiteral("#subTaskChip { background: %1; border-radius: 9px; }"
                                 " QLabel { color: %2; font-size: 11px; font-weight: 600; }")
                      .arg(background.name(), foreground.name()));
    show();
}

} // namespace tavrik::ui
