#pragma once

#include "features/export/save_text_file.h"

#include <QStringList>

#include <optional>

namespace tavrik::test {

// Stands in for the save-file dialog: answers with the given path (none: cancelled) and notes what it
// was asked, as "title|suggested name|extension".
struct SaveDialogStandIn {
    std::optional<QString> answer;
    QStringList asked;

    ui::SavePathPicker picker()
    {
        return [this](QWidget*, const QString& title, const QString& name, const QString& extension,
                      const ui::SavePathHandler& done) {
            asked << title + u'|' + name + u'|' + extension;
            done(answer);
        };
    }
};

} // namespace tavrik::test
