/*
 * Shows one note as a card with a header and a shortened body. setCard() stores a copy of the note
 * and refresh() draws from that copy, so a tap or a long press acts on the note set last.
 */
#include "features/home/note_card.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "features/home/card_header.h"
#include "features/shared/relative_day.h"
#include "features/notes/note_text.h"
#include "features/shared/master_detail.h"

#include <QVBoxLayout>

namespace tavrik::ui {

NoteCard::NoteCard(AppServices& appServices, QWidget* parent)
    : CardFrame(appServices.timers(), parent)
    , m_appServices(appServices)
    , m_header(new CardHeader(this))
    , m_body(new BidiText({}, this))
{
    setObjectName(QStringLiteral("noteCard"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);
    column->addWidget(m_header);
    m_body->setMaxLines(bodyLines);
    m_body->setObjectName(QStringLiteral("noteCardBody"));
    column->addWidget(m_body);
    connect(this, &CardFrame::tapped, this, [this] { openDetail(this, QStringLiteral("note"), m_note.id); });
    // A long press does nothing when there are no desktop windows.
    connect(this, &CardFrame::longPressed, this, [this] {
        if (DesktopWindows* desktop = m_appServices.desktopProvider.value())
            desktop->openSticky(QStringLiteral("note"), m_note.id);
    });
}

// The card must be one of a note: its optional is read without a check, and a list's card has
// none.
void NoteCard::setCard(const HomeCard& card)
{
    m_note = *card.note;
    refresh();
}

// Can run again without a new note, as the relative day depends on the current time and the labels
// on the language.
void NoteCard::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_header->setContent(m_note.color, m_note.title,
                         m_note.isVoice ? l10n.homeKindVoiceNote() : l10n.homeKindNote(),
                         relativeDay(l10n, m_note.updatedAt, m_appServices.clock().now()));
    m_body->setText(m_note.body.isEmpty() ? l10n.homeEmptyNote()
                                          : noteCardText(m_note.body, bodyLines, bodyChars));
    // The colour is set in both cases because the view is reused: a note that gains text has to
    // lose the grey of the empty-note line.
    QPalette palette = m_body->palette();
    palette.setColor(QPalette::WindowText,
                     m_note.body.isEmpty() ? AppColors::neutral500() : AppColors::current().text);
    m_body->setPalette(palette);
}

} // namespace tavrik::ui
