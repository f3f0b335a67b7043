#pragma once

#include "data/db/gen/tables.h"
#include "features/meetings/meeting_pickers.h"

#include <QFuture>
#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class NamesEditor;

// The panel at the top of a meeting note that edits when it takes place, how long it lasts and who
// attends; every change is written at once.
class MeetingHeader final : public QWidget {
    Q_OBJECT
public:
    explicit MeetingHeader(AppServices& appServices, QWidget* parent = nullptr);

    // Follows the note the page shows, on every redraw.
    void showNote(const db::Note& note);

    // Replaces the date and time dialogs, for tests.
    void setPickers(MeetingPickers pickers) { m_pickers = std::move(pickers); }

    QPushButton* dateButton() const { return m_date; }
    QPushButton* timeButton() const { return m_time; }
    QLineEdit* minutesField() const { return m_minutes; }
    QLabel* durationLine() const { return m_durationLine; }
    NamesEditor* attendeesEditor() const { return m_names; }
    QLabel* noAttendeesLine() const { return m_noAttendees; }

private:
    void pickDate();
    void pickTime();
    void commitDuration();
    // Writes only the fields that changesOf gives for the note as stored when the write runs, so that
    // what the page's autosave or another window wrote meanwhile stays.
    QFuture<void> save(std::function<db::Note::Changes(const db::Note&)> changesOf);
    void retranslate();

    AppServices& m_appServices;
    MeetingPickers m_pickers;
    std::optional<db::Note> m_note;
    QLabel* m_dateCaption;
    QLabel* m_timeCaption;
    QLabel* m_durationCaption;
    QLabel* m_attendeesCaption;
    QPushButton* m_date;
    QPushButton* m_time;
    QLineEdit* m_minutes;
    QLabel* m_minutesSuffix;
    QLabel* m_durationLine;
    NamesEditor* m_names;
    QLabel* m_noAttendees;
};

} // namespace tavrik::ui
