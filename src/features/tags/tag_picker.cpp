/*
 * Shows tags as a row of checkable chips and reports each wanted selection to a callback. The tag
 * provider drives refresh(), which brings the chips in line with the stored tags, while clicks go
 * through toggle() and the prompt through askNew(). Both of these only propose a new set;
 * m_selected changes solely in setSelected(). Creating a tag goes through the createTag service,
 * and its chip appears when the provider reports the change.
 */
#include "features/tags/tag_picker.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/shared/prompt_text.h"
#include "platform/continue_on.h"
#include "features/shared/button_text.h"

#include <QDebug>
#include <QPushButton>

namespace tavrik::ui {

TagPicker::Services TagPicker::servicesOf(AppServices& appServices)
{
    Services services;
    services.tags = &appServices.tagsProvider;
    // The lambdas keep a reference to appServices, so it must outlive the returned Services. If
    // createTag fails, the continuation is skipped: no sync is scheduled and the failure travels
    // on to the caller.
    services.createTag = [&appServices](const QString& name) {
        return appServices.repositoryProvider.read().createTag(name).then(
            &appServices, [&appServices](const db::Tag& tag) {
                appServices.syncServiceProvider.read().schedule();
                return tag;
            });
    };
    return services;
}

TagPicker::TagPicker(Services services, Localization& localization,
                     std::function<void(const QStringList& selected)> onChanged, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_localization(localization)
    , m_onChanged(std::move(onChanged))
    , m_layout(new FlowLayout(this, 0, 6, 6))
    , m_newTag(new QPushButton(this))
{
    setObjectName(QStringLiteral("tagPicker"));
    m_newTag->setObjectName(QStringLiteral("newTagChip"));
    m_newTag->setProperty("chip", true);
    m_newTag->setIcon(makeIcon(Icon::plus, AppColors::neutral700(), 14));
    m_newTag->setCursor(Qt::PointingHandCursor);
    // Inside a QDialog a push button is auto-default, and Enter could then press it.
    m_newTag->setAutoDefault(false);
    m_layout->addWidget(m_newTag);
    connect(m_newTag, &QPushButton::clicked, this, &TagPicker::askNew);
    connect(m_services.tags, &ProviderNotifier::changed, this, &TagPicker::refresh);
    connect(&m_localization, &Localization::changed, this, &TagPicker::retranslate);
    retranslate();
    // The changed signal tells only of later changes, so tags already loaded are fetched here.
    refresh();
}

void TagPicker::setSelected(const QStringList& ids)
{
    m_selected = ids;
    // setChecked() does not emit clicked, so this never leads back into toggle().
    for (auto it = m_chips.cbegin(); it != m_chips.cend(); ++it)
        it.value()->setChecked(m_selected.contains(it.key()));
}

QList<QPushButton*> TagPicker::tagChips() const
{
    QList<QPushButton*> chips;
    // Read from the layout because the hash of chips has no order.
    for (int i = 0; i < m_layout->count(); ++i) {
        auto* chip = qobject_cast<QPushButton*>(m_layout->itemAt(i)->widget());
        if (chip && chip != m_newTag)
            chips << chip;
    }
    return chips;
}

// Chips are kept by tag id and only added, renamed or removed, so focus stays where it was.
void TagPicker::refresh()
{
    // Without data the list is empty and all tag chips go, but m_selected is left alone, so the
    // checks return with the tags.
    const std::vector<db::Tag> tags = m_services.tags->value().data.value_or(std::vector<db::Tag>{});
    QHash<QString, QPushButton*> kept;
    for (const db::Tag& tag : tags) {
        // Taking a chip out leaves in m_chips only those whose tag is gone. With chips a and b and
        // tags b and c, b is reused, c is made, and a remains to be deleted below.
        QPushButton* chip = m_chips.take(tag.id);
        if (!chip) {
            chip = new QPushButton(this);
            chip->setObjectName(QStringLiteral("tagChip"));
            chip->setProperty("chip", true);
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            chip->setAutoDefault(false);
            connect(chip, &QPushButton::clicked, this, [this, id = tag.id] { toggle(id); });
        }
        const QString text = QStringLiteral("#") + tag.name;
        chip->setText(buttonText(text));
        chip->setLayoutDirection(directionOf(tag.name));
        chip->setChecked(m_selected.contains(tag.id));
        kept.insert(tag.id, chip);
    }
    for (QPushButton* gone : std::as_const(m_chips))
        delete gone;
    m_chips = kept;

    // Re-lay the row in the store's order with "New tag" last.
    while (QLayoutItem* item = m_layout->takeAt(0))
        delete item;
    for (const db::Tag& tag : tags) {
        QPushButton* chip = m_chips.value(tag.id);
        m_layout->addWidget(chip);
        chip->show();
    }
    m_layout->addWidget(m_newTag);
}

void TagPicker::toggle(const QString& id)
{
    QStringList next = m_selected;
    if (next.contains(id))
        next.removeAll(id);
    else
        next << id;
    // The chip shows the caller's set, not its own click, until the caller answers.
    setSelected(m_selected);
    // Called last, since the caller may answer with setSelected() from within the callback, and
    // restoring the old set afterwards would undo that.
    m_onChanged(next);
}

void TagPicker::askNew()
{
    const AppLocalizations& l10n = m_localization.l10n();
    promptText(this, l10n, l10n.tagNameHint(), l10n.tagNew())
        .then(this, [this](const std::optional<QString>& answer) {
            if (!answer || answer->trimmed().isEmpty())
                return;
            continueOn(
                this, m_services.createTag(answer->trimmed()),
                [this](const db::Tag& tag) {
                    // Starts from the selection at the time the tag is stored, so changes made
                    // while the prompt was open are kept.
                    QStringList next = m_selected;
                    next << tag.id;
                    m_onChanged(next);
                },
                [](std::exception_ptr) { qDebug().noquote() << "tag create failed"; });
        });
}

void TagPicker::retranslate()
{
    m_newTag->setText(m_localization.l10n().tagNew());
}

} // namespace tavrik::ui
