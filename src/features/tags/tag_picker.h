#pragma once

#include "core/providers/provider.h"
#include "data/db/gen/tables.h"

#include <QFuture>
#include <QHash>
#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class FlowLayout;
class Localization;

// The tags of one task as a wrapping row of chips, and "New tag" to make one on the spot. It keeps no
// selection of its own: every change goes to the callback, and the caller gives the new set back through
// setSelected. A selected id without a live tag keeps its place in the set but has no chip.
class TagPicker final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        StreamProvider<std::vector<db::Tag>>* tags = nullptr;
        // Stores the tag at once and schedules a sync; not the write path, since the task that takes the
        // tag is written only by the editor's Save.
        std::function<QFuture<db::Tag>(const QString& name)> createTag;
    };
    static Services servicesOf(AppServices& appServices);

    TagPicker(Services services, Localization& localization,
              std::function<void(const QStringList& selected)> onChanged, QWidget* parent = nullptr);

    void setSelected(const QStringList& ids);
    const QStringList& selected() const { return m_selected; }
    // The tag chips in order, without "New tag".
    QList<QPushButton*> tagChips() const;
    QPushButton* newTagChip() const { return m_newTag; }

private:
    void refresh();
    void toggle(const QString& id);
    void askNew();
    void retranslate();

    Services m_services;
    Localization& m_localization;
    std::function<void(const QStringList&)> m_onChanged;
    QStringList m_selected;
    FlowLayout* m_layout;
    QHash<QString, QPushButton*> m_chips;
    QPushButton* m_newTag;
};

} // namespace tavrik::ui
