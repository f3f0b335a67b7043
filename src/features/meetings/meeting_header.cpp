#include "features/meetings/meeting_header.h"

namespace tavrik::ui {

MeetingHeader::MeetingHeader(Providers&, QWidget* parent)
    : QWidget(parent)
{
}

void MeetingHeader::showNote(const db::Note&) {}

} // namespace tavrik::ui
