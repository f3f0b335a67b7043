/*
 * Builds the panel that edits a meeting's date, time, length and attendees, and writes each edit
 * through MeetingsController. showNote fills the controls from a note and keeps a copy in m_note;
 * until it has been called, the edit handlers return without writing. Each edit ends in save with
 * a function that names only the changed field. The date and time edits work out their value from
 * the stored note at the time of the write, not from the copy held here.
 */
#include "features/meetings/meeting_header.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/note_operations.h"
#include "features/meetings/meeting_format.h"
#include "features/meetings/meeting_icons.h"
#include "features/meetings/meetings_controller.h"
#include "features/meetings/meeting_style.h"
#include "features/shared/flow_layout.h"
#include "features/shared/icons.h"
#include "features/task_editor/editor_providers.h"
#include "features/task_editor/names_editor.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <limits>

namespace tavrik::ui {

namespace {

constexpr int captionGap = 4;

// Returns a label without text; retranslate fills it, so that a language change can replace it.
QLabel* caption(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    setTextStyle(label, 11.5, QFont::DemiBold);
    setTextColor(label, AppColors::neutral500());
    return label;
}

// A caption over its control, as one item of the wrapping row.
QWidget* field(QLabel* label, QWidget* control, QWidget* below = nullptr)
{
    // The box starts without a parent and gets one when the flow layout takes it in. The label and
    // the control were made under other parents and move into the box as its layout adds them.
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(captionGap);
    column->addWidget(label);
    column->addWidget(control);
    if (below)
        column->addWidget(below);
    // Takes up the spare height, so caption and control stay together at the top when a
    // neighbouring field is taller, such as the duration with its extra line.
    column->addStretch(1);
    return box;
}

// The first and last day handed to the date picker.
const QDate firstPickableDay(2000, 1, 1);
const QDate lastPickableDay(2100, 1, 1);

} // namespace

// The captions are created empty and get their texts from the retranslate call at the end, which
// therefore has to come after every label and field it touches.
MeetingHeader::MeetingHeader(AppServices& appServices, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_pickers(MeetingPickers::dialogs(appServices.localizationProvider.read()))
{
    setObjectName(QStringLiteral("meetingHeader"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 8, 16, 0);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("meetingHeaderPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#meetingHeaderPanel { background: %1; border: 1px solid %2;"
                                        " border-radius: 12px; }")
                             .arg(AppColors::surface().name(), AppColors::current().divider.name()));
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(0);

    m_dateCaption = caption(panel);
    m_timeCaption = caption(panel);
    m_durationCaption = caption(panel);
    m_attendeesCaption = caption(panel);

    const QColor iconColor = AppColors::current().text;
    m_date = new QPushButton(panel);
    m_date->setObjectName(QStringLiteral("outlinedButton"));
    m_date->setIcon(makeIcon(Icon::calendar, iconColor, 16));
    m_time = new QPushButton(panel);
    m_time->setObjectName(QStringLiteral("outlinedButton"));
    m_time->setIcon(shapeIcon(meeting_icons::clock, iconColor, 16));
    connect(m_date, &QPushButton::clicked, this, &MeetingHeader::pickDate);
    connect(m_time, &QPushButton::clicked, this, &MeetingHeader::pickTime);

    auto* minutesBox = new QWidget(panel);
    auto* minutesRow = new QHBoxLayout(minutesBox);
    minutesRow->setContentsMargins(0, 0, 0, 0);
    minutesRow->setSpacing(6);
    m_minutes = new QLineEdit(minutesBox);
    m_minutes->setObjectName(QStringLiteral("meetingMinutes"));
    m_minutes->setFixedWidth(120);
    m_minutesSuffix = new QLabel(minutesBox);
    m_minutesSuffix->setTextFormat(Qt::PlainText);
    minutesRow->addWidget(m_minutes);
    minutesRow->addWidget(m_minutesSuffix);
    minutesRow->addStretch(1);
    m_durationLine = new QLabel(panel);
    m_durationLine->setTextFormat(Qt::PlainText);
    setTextStyle(m_durationLine, 11.5);
    setTextColor(m_durationLine, AppColors::neutral500());
    m_durationLine->hide();
    // Fires on Enter and when the field loses its focus after a change.
    connect(m_minutes, &QLineEdit::editingFinished, this, &MeetingHeader::commitDuration);

    auto* fieldsBox = new QWidget(panel);
    auto* fields = new FlowLayout(fieldsBox, 0, 14, 10);
    fields->addWidget(field(m_dateCaption, m_date));
    fields->addWidget(field(m_timeCaption, m_time));
    fields->addWidget(field(m_durationCaption, minutesBox, m_durationLine));
    column->addWidget(fieldsBox);
    column->addSpacing(10);
    column->addWidget(m_attendeesCaption);
    column->addSpacing(captionGap);

    m_names = new NamesEditor(
        EditorProviders::of(appServices).peopleProvider, appServices.localizationProvider.read(),
        [this](const QStringList& names) {
            // Without a note there is no id to write to.
            if (!m_note)
                return;
            Json list = Json::array();
            for (const QString& name : names)
                list.push_back(name);
            // The list is turned into JSON before the write starts and replaces the stored
            // attendees as a whole; it is not merged with them.
            save([attendees = dumpJson(list)](const db::Note&) -> db::Note::Changes {
                return {.attendees = attendees};
            });
        },
        appServices.localizationProvider.read().l10n().meetingAddName(), panel);
    column->addWidget(m_names);
    m_noAttendees = new QLabel(panel);
    m_noAttendees->setTextFormat(Qt::PlainText);
    setTextStyle(m_noAttendees, 11.5);
    setTextColor(m_noAttendees, AppColors::neutral500());
    column->addWidget(m_noAttendees);

    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &MeetingHeader::retranslate);
    retranslate();
}

void MeetingHeader::retranslate()
{
    // Fixed texts are replaced first. The date and the duration also depend on the language, so
    // the current note is then shown again; its duration is unchanged by that, and minutes being
    // typed stay in the field.
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_dateCaption->setText(l10n.meetingDate());
    m_timeCaption->setText(l10n.meetingTime());
    m_durationCaption->setText(l10n.meetingDuration());
    m_attendeesCaption->setText(l10n.meetingAttendees());
    m_minutes->setPlaceholderText(l10n.meetingMinutesHint());
    m_minutesSuffix->setText(l10n.meetingMinutesSuffix());
    m_noAttendees->setText(l10n.meetingNoAttendees());
    if (m_note)
        showNote(*m_note);
}

void MeetingHeader::showNote(const db::Note& note)
{
    // Has to be compared before m_note is replaced. A redraw caused by another field, such as the
    // attendees, finds the duration equal and leaves half-typed minutes alone; the first note
    // counts as changed.
    const bool durationChanged = !m_note || m_note->durationS != note.durationS;
    m_note = note;
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString language = m_appServices.localizationProvider.read().language();
    const QDateTime at = meetingTime(note).toLocalTime();
    m_date->setText(meetingDayWithYear(at.date(), language));
    m_time->setText(meetingClock(at.time()));

    // A field that already reads the stored minutes keeps its caret; a change from elsewhere replaces
    // what it shows.
    const QString minutes = minutesText(note.durationS);
    if (durationChanged && m_minutes->text() != minutes)
        m_minutes->setText(minutes);
    const std::optional<QString> duration = formatDuration(l10n, note.durationS);
    m_durationLine->setText(duration.value_or(QString()));
    m_durationLine->setVisible(duration.has_value());

    const QStringList attendees = repo::noteAttendees(note);
    m_names->setNames(attendees);
    // The hint takes the place of the names while the list is empty.
    m_noAttendees->setVisible(attendees.isEmpty());
}

void MeetingHeader::pickDate()
{
    if (!m_note)
        return;
    const QDateTime at = meetingTime(*m_note).toLocalTime();
    // The picker answers later through a future. Passing this as the context runs the continuation
    // in the panel's thread and drops it if the panel has been destroyed by then.
    m_pickers.date(this, at.date(), firstPickableDay, lastPickableDay)
        .then(this, [this](const std::optional<QDate>& picked) {
            if (!picked || !m_note)
                return;
            // Changes the day and keeps the clock time, read from the note as stored when the
            // write runs, so a time changed while the dialog was open is kept. Seconds are
            // dropped: Mar 12 14:30:25 with Mar 14 picked becomes Mar 14 14:30:00, local time.
            save([day = *picked](const db::Note& stored) -> db::Note::Changes {
                const QTime time = meetingTime(stored).toLocalTime().time();
                return {.meetingAt = std::optional<std::optional<QDateTime>>(
                            QDateTime(day, QTime(time.hour(), time.minute())))};
            });
        });
}

void MeetingHeader::pickTime()
{
    if (!m_note)
        return;
    const QDateTime at = meetingTime(*m_note).toLocalTime();
    // The picker starts from whole minutes, the precision at which a picked time is stored.
    m_pickers.time(this, QTime(at.time().hour(), at.time().minute()))
        .then(this, [this](const std::optional<QTime>& picked) {
            if (!picked || !m_note)
                return;
            // The reverse of pickDate: the clock time is the picked one and the local day comes
            // from the stored note. With 09:15 picked, a meeting on Mar 12 at 14:30 moves to Mar
            // 12 at 09:15.
            save([time =
                      QTime(picked->hour(), picked->minute())](const db::Note& stored) -> db::Note::Changes {
                const QDate day = meetingTime(stored).toLocalTime().date();
                return {.meetingAt = std::optional<std::optional<QDateTime>>(QDateTime(day, time))};
            });
        });
}

void MeetingHeader::commitDuration()
{
    if (!m_note)
        return;
    // Accepts digits with an optional sign, so "+45" passes, while "1.5" and "45 min" put the
    // stored minutes back into the field. Empty text skips this test because it has a meaning of
    // its own below.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    const QString text = m_minutes->text().trimmed();
    if (!text.isEmpty() && !wholeNumber.match(text).hasMatch()) {
        m_minutes->setText(minutesText(m_note->durationS));
        return;
    }
    bool fits = true;
    // The conversion reports through fits when the digits exceed 64 bits.
    const qint64 minutes = text.isEmpty() ? 0 : text.toLongLong(&fits);
    // Taken from the text and not from the number, since a negative value too long to convert
    // comes back as 0. With the sign known, it still counts as negative and clears the duration
    // instead of restoring the old text.
    const bool negative = text.startsWith(QLatin1Char('-'));
    // Minutes whose seconds do not fit the stored number cannot be a meeting's length.
    if ((!fits && !negative) || minutes > std::numeric_limits<qint64>::max() / 60) {
        m_minutes->setText(minutesText(m_note->durationS));
        return;
    }
    // Empty text, 0 and negative numbers all mean no duration; 45 gives 2700 s.
    const std::optional<qint64> duration =
        text.isEmpty() || negative || minutes < 1 ? std::nullopt : std::optional(minutes * 60);
    // An equal length writes nothing: with 2700 s stored, pressing Enter on 45 ends here.
    if (duration == m_note->durationS)
        return;
    save([duration](const db::Note&) -> db::Note::Changes {
        // The outer optional says that the field is to be written, the inner one holds the value.
        // Spelling out the type keeps an empty duration as a change to none, which clears the
        // stored length.
        return {.durationS = std::optional<std::optional<qint64>>(duration)};
    });
}

// Reads m_note without a check, so callers must make sure that a note is shown. The id is taken
// now, and a later showNote does not redirect a write already begun.
QFuture<void> MeetingHeader::save(std::function<db::Note::Changes(const db::Note&)> changesOf)
{
    return MeetingsController::changeMeeting(m_appServices, m_note->id, std::move(changesOf));
}

} // namespace tavrik::ui
