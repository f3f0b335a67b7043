#pragma once

#include "data/db/gen/tables.h"
#include "features/shared/card_frame.h"

class QLabel;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class ListColorDot;
class MediaPlayButton;

// A meeting in the meetings list: a tap opens it, a long press or a secondary click opens it as a
// sticky note when the desktop integration is there.
class MeetingCard final : public CardFrame {
    Q_OBJECT
public:
    explicit MeetingCard(AppServices& appServices, QWidget* parent = nullptr);

    void setNote(const db::Note& note);
    const db::Note& note() const { return m_note; }

    // The first paragraph of a body on one line; empty when there is none, or when it is a heading or
    // the placeholder of a transcription still running.
    static QString summaryLine(const QString& body);

    BidiText* title() const { return m_title; }
    QLabel* when() const { return m_when; }
    QLabel* duration() const { return m_duration; }
    BidiText* attendees() const { return m_attendees; }
    QLabel* projectLabel() const { return m_project; }
    BidiText* summary() const { return m_summary; }
    QLabel* pin() const { return m_pin; }
    MediaPlayButton* playButton() const { return m_play; }

private:
    void refresh();
    void followProject();

    AppServices& m_appServices;
    db::Note m_note;
    std::optional<QString> m_followedProject;
    QMetaObject::Connection m_projectConnection;
    ListColorDot* m_dot;
    BidiText* m_title;
    QLabel* m_pin;
    MediaPlayButton* m_play = nullptr;
    QWidget* m_titleRow;
    QLabel* m_when;
    QLabel* m_durationIcon;
    QLabel* m_duration;
    QWidget* m_attendeesRow;
    BidiText* m_attendees;
    QLabel* m_project;
    BidiText* m_summary;
};

} // namespace tavrik::ui
