/*
 * Draws one meeting as a card and keeps it current when its project changes. The constructor
 * builds the fixed rows once; setNote() then stores a note, replaces the play button if needed,
 * points the project subscription at the right provider and calls refresh(). refresh() derives the
 * shown text and visibility from m_note and the providers, so it can run again on a project
 * change. Parts without content are hidden rather than removed, which lets one card show different
 * notes in turn.
 */
#include "features/meetings/meeting_card.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/note_operations.h"
#include "features/lists/list_page_parts.h"
#include "features/media/media_play_button.h"
#include "features/meetings/meeting_format.h"
#include "features/meetings/meeting_icons.h"
#include "features/meetings/meeting_style.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int smallIcon = 14;

QLabel* iconLabel(const QPixmap& pixmap, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap);
    // The pixmap is measured in device pixels, the label in logical ones: 28 pixels at a ratio of
    // 2 give a label 14 wide.
    label->setFixedSize(pixmap.size() / pixmap.devicePixelRatio());
    return label;
}

QLabel* mutedLine(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, 12);
    setTextColor(label, AppColors::neutral500());
    return label;
}

QHBoxLayout* row(QWidget* box, int spacing)
{
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

MeetingCard::MeetingCard(AppServices& appServices, QWidget* parent)
    : CardFrame(appServices.timers(), parent)
    , m_appServices(appServices)
{
    setObjectName(QStringLiteral("meetingCard"));
    const QColor muted = AppColors::neutral500();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(6);

    // The title row is a widget of its own because setNote() adds the play button to its layout
    // later.
    m_titleRow = new QWidget(this);
    auto* titleRow = row(m_titleRow, 8);
    m_dot = new ListColorDot(10, m_titleRow);
    m_title = new BidiText({}, m_titleRow);
    m_title->setMaxLines(2);
    setTextStyle(m_title, 14, QFont::DemiBold);
    m_pin = iconLabel(shapePixmap(meeting_icons::pin, muted, smallIcon, devicePixelRatioF()), m_titleRow);
    titleRow->addWidget(m_dot, 0, Qt::AlignTop);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_pin, 0, Qt::AlignTop);
    column->addWidget(m_titleRow);

    auto* whenBox = new QWidget(this);
    auto* whenRow = row(whenBox, 4);
    whenRow->addWidget(iconLabel(iconPixmap(Icon::calendar, muted, smallIcon, devicePixelRatioF()), whenBox));
    m_when = mutedLine(whenBox);
    whenRow->addWidget(m_when);
    whenRow->addSpacing(8);
    m_durationIcon =
        iconLabel(shapePixmap(meeting_icons::timer, muted, smallIcon, devicePixelRatioF()), whenBox);
    whenRow->addWidget(m_durationIcon);
    m_duration = mutedLine(whenBox);
    whenRow->addWidget(m_duration);
    whenRow->addStretch(1);
    column->addWidget(whenBox);

    // Icon and names share one widget so that refresh() can hide them together.
    m_attendeesRow = new QWidget(this);
    auto* attendeesRow = row(m_attendeesRow, 4);
    attendeesRow->addWidget(
        iconLabel(shapePixmap(meeting_icons::people, muted, smallIcon, devicePixelRatioF()), m_attendeesRow));
    m_attendees = new BidiText({}, m_attendeesRow);
    m_attendees->setMaxLines(1);
    setTextStyle(m_attendees, 12);
    setTextColor(m_attendees, muted);
    attendeesRow->addWidget(m_attendees, 1);
    column->addWidget(m_attendeesRow);

    m_project = new QLabel(this);
    m_project->setObjectName(QStringLiteral("meetingProjectLabel"));
    m_project->setTextFormat(Qt::PlainText);
    setTextStyle(m_project, 11, QFont::DemiBold);
    // Leading alignment keeps the label as wide as its text needs, so its coloured background does
    // not fill the card.
    column->addWidget(m_project, 0, Qt::AlignLeading);

    m_summary = new BidiText({}, this);
    m_summary->setMaxLines(2);
    setTextStyle(m_summary, 12.5);
    column->addWidget(m_summary);

    // The id is read from m_note at the moment of the tap, so the handler stays right after
    // another setNote().
    connect(this, &CardFrame::tapped, this,
            [this] { openDetail(this, QStringLiteral("meeting"), m_note.id); });
    connect(this, &CardFrame::longPressed, this, [this] {
        // The provider's value may be null; a long press then does nothing.
        if (DesktopWindows* desktop = m_appServices.desktopProvider.value())
            desktop->openSticky(QStringLiteral("note"), m_note.id);
    });
}

QString MeetingCard::summaryLine(const QString& body)
{
    // Lines of whitespace count as blank. A body of "Hello", "team", a blank line and "Next"
    // splits into two pieces, and the first one comes back as "Hello team".
    static const QRegularExpression paragraphBreak(QStringLiteral("\n\\s*\n"));
    QStringList pieces;
    for (const QString& piece : body.split(paragraphBreak)) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            pieces << trimmed;
    }
    if (pieces.isEmpty())
        return {};
    const QString& first = pieces.first();
    // Later paragraphs are not tried, so a body that opens with a heading has no summary even if
    // plain text follows.
    if (first.startsWith(QLatin1String("Transcribing")) || first.startsWith(QLatin1Char('#')))
        return {};
    return QString(first).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void MeetingCard::setNote(const db::Note& note)
{
    // Compared before m_note is overwritten. The title counts because the button is built with it.
    // Without a button the test is true, so a first note with media gets one; for a note without
    // media the block below then changes nothing.
    const bool mediaChanged = note.mediaId != m_note.mediaId || note.title != m_note.title || !m_play;
    m_note = note;
    if (mediaChanged) {
        delete m_play;
        m_play = nullptr;
        if (m_note.mediaId) {
            m_play = new MediaPlayButton(m_appServices, *m_note.mediaId, 20, m_note.title, m_titleRow);
            static_cast<QHBoxLayout*>(m_titleRow->layout())->addWidget(m_play, 0, Qt::AlignTop);
        }
    }
    followProject();
    refresh();
}

void MeetingCard::followProject()
{
    // A second connection would call refresh() twice per change, so an unchanged project keeps the
    // one it has.
    if (m_followedProject == m_note.projectId)
        return;
    disconnect(m_projectConnection);
    m_followedProject = m_note.projectId;
    if (m_note.projectId)
        m_projectConnection = connect(&m_appServices.projectProvider(*m_note.projectId),
                                      &ProviderNotifier::changed, this, &MeetingCard::refresh);
}

void MeetingCard::refresh()
{
    const Localization& localization = m_appServices.localizationProvider.read();
    const AppLocalizations& l10n = localization.l10n();
    m_dot->setColor(AppColors::fromHex(m_note.color));
    m_title->setText(m_note.title);
    m_pin->setVisible(m_note.pinned);
    m_when->setText(meetingWhen(l10n, localization.language(), m_note));
    const std::optional<QString> duration = formatDuration(l10n, m_note.durationS);
    m_duration->setText(duration.value_or(QString()));
    m_duration->setVisible(duration.has_value());
    m_durationIcon->setVisible(duration.has_value());

    const QStringList attendees = repo::noteAttendees(m_note);
    m_attendees->setText(attendees.join(QStringLiteral(", ")));
    m_attendeesRow->setVisible(!attendees.isEmpty());

    // Stays empty while the provider has no data; the label is then hidden until the provider's
    // change signal runs refresh() again.
    std::optional<db::Project> project;
    if (m_note.projectId) {
        const auto& value = m_appServices.projectProvider(*m_note.projectId).value();
        if (value.hasData())
            project = *value.data;
    }
    if (project) {
        const QColor colour = AppColors::fromHex(project->color);
        QColor fill = colour;
        fill.setAlphaF(0.15);
        m_project->setText(project->name);
        m_project->setLayoutDirection(directionOf(project->name));
        // HexArgb keeps the alpha that the plain colour name drops: 0.15 becomes 26 in hex, so the
        // fill reads #26 followed by the colour's six digits.
        m_project->setStyleSheet(QStringLiteral("QLabel#meetingProjectLabel { color: %1; background: %2;"
                                                " border-radius: 4px; padding: 1px 6px; }")
                                     .arg(colour.name(), fill.name(QColor::HexArgb)));
    }
    m_project->setVisible(project.has_value());

    const QString summary = summaryLine(m_note.body);
    m_summary->setText(summary);
    m_summary->setVisible(!summary.isEmpty());
}

} // namespace tavrik::ui
