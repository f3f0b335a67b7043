#pragma once

#include "features/home/lists_section_controller.h"
#include "features/shared/card_frame.h"

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class CardHeader;

// A note on the lists section: its header and up to three lines of its body.
class NoteCard final : public CardFrame {
    Q_OBJECT
public:
    static constexpr int bodyLines = 3;
    // More than the widest card shows on its lines; the rest of a long body is never laid out.
    static constexpr qsizetype bodyChars = 600;

    explicit NoteCard(AppServices& appServices, QWidget* parent = nullptr);

    void setCard(const HomeCard& card);
    const db::Note& note() const { return m_note; }
    CardHeader* header() const { return m_header; }
    BidiText* body() const { return m_body; }

private:
    void refresh();

    AppServices& m_appServices;
    db::Note m_note;
    CardHeader* m_header;
    BidiText* m_body;
};

} // namespace tavrik::ui
