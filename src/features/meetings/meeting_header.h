#pragma once

#include "data/db/gen/tables.h"

#include <QWidget>

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// The panel at the top of a meeting note that edits when it takes place, how long it lasts and who
// attends; every change is written at once.
class MeetingHeader final : public QWidget {
public:
    explicit MeetingHeader(Providers& providers, QWidget* parent = nullptr);

    // Follows the note the page shows, on every redraw.
    void showNote(const db::Note& note);
};

} // namespace tavrik::ui
