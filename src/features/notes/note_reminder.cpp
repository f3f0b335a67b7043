/*
 * Words a note's reminder, works out which days it may be set to, asks for a new one and shows it
 * as a line on the note. Picking runs in two steps, the day and then the time, joined into one
 * future. The line widget changes no note: it only signals that its button was clicked.
 */
#include "features/notes/note_reminder.h"

#include "core/theme/app_colors.h"
#include "features/notes/note_icons.h"
#include "features/shared/date_picker.h"
#include "features/shared/icons.h"
#include "features/shared/time_picker.h"
#include "l10n/gen/app_localizations.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <algorithm>

namespace tavrik::ui {

namespace {

// This is 1,095 days of 86,400 seconds.
constexpr qint64 pickerDaysAheadSeconds = 94'608'000;
constexpr int lineIconSize = 18;
constexpr double lineFontPoints = 12.5;

} // namespace

QString reminderLineText(const AppLocalizations& l10n, const QLocale& locale, const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    const bool arabic = locale.language() == QLocale::Arabic;
    // Arabic puts the day before the month, other languages the month first. The locale supplies
    // the names in both cases.
    const QString day =
        locale.toString(local.date(), arabic ? QStringLiteral("ddd d MMM") : QStringLiteral("ddd, MMM d"));
    return l10n.noteReminderLine(day, locale.toString(local.time(), QStringLiteral("HH:mm")));
}

ReminderPickerRange reminderPickerRange(const QDateTime& now, const std::optional<QDateTime>& current)
{
    ReminderPickerRange range;
    // At 23:30 on 10 May the range opens on 9 May, and without a current reminder it starts at
    // 00:30 on 11 May. The initial moment is not limited here, so an old reminder may lie before
    // the first day; pickReminderTime moves its date into the range.
    range.first = now.addSecs(-24 * 3600).date();
    range.last = now.addSecs(pickerDaysAheadSeconds).date();
    range.initial = current ? current->toLocalTime() : now.addSecs(3600);
    return range;
}

QFuture<std::optional<QDateTime>> pickReminderTime(QWidget* context, const AppLocalizations& l10n,
                                                   const QLocale& locale, const ReminderPickerRange& range)
{
    const QDate initialDay = std::clamp(range.initial.date(), range.first, range.last);
    QPointer<QWidget> guard(context);
    // The texts are kept by address until the second picker opens, so they must outlive the first
    // one.
    const AppLocalizations* messages = &l10n;
    const QTime initialTime(range.initial.time().hour(), range.initial.time().minute());
    return pickDate(context, l10n, initialDay, range.first, range.last, locale)
        .then(context,
              [guard, messages, locale, initialTime](const std::optional<QDate>& day) {
                  // A day given up, or a context gone while the first picker was open, ends with
                  // no value and the time is not asked for.
                  if (!day || !guard)
                      return QtFuture::makeReadyFuture(std::optional<QDateTime>());
                  return pickTime(guard, *messages, initialTime, locale)
                      .then([day = *day](const std::optional<QTime>& time) -> std::optional<QDateTime> {
                          if (!time)
                              return std::nullopt;
                          return QDateTime(day, QTime(time->hour(), time->minute()));
                      });
              })
        .unwrap();
}

NoteReminderLine::NoteReminderLine(QWidget* parent)
    : QWidget(parent)
    , m_icon(new QLabel(this))
    , m_text(new QLabel(this))
    , m_clear(new QToolButton(this))
{
    setObjectName(QStringLiteral("noteReminderLine"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 4, 8, 0);
    row->setSpacing(6);
    row->addWidget(m_icon);
    QFont font = m_text->font();
    font.setPointSizeF(lineFontPoints);
    m_text->setFont(font);
    m_text->setTextFormat(Qt::PlainText);
    row->addWidget(m_text, 1);
    m_clear->setObjectName(QStringLiteral("clearReminder"));
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(16, 16));
    m_clear->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_clear);
    connect(m_clear, &QToolButton::clicked, this, &NoteReminderLine::clearRequested);
    tint();
}

// This hides QWidget::show, so the base must be named below; an unqualified call would look for
// this one.
void NoteReminderLine::show(const QString& text, const QString& clearTooltip)
{
    m_text->setText(text);
    m_clear->setToolTip(clearTooltip);
    QWidget::show();
}

void NoteReminderLine::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        tint();
    QWidget::changeEvent(event);
}

void NoteReminderLine::tint()
{
    const qreal ratio = devicePixelRatioF();
    // The colour is fixed in the pixmap when it is drawn, so a new palette needs new images.
    m_icon->setPixmap(shapePixmap(noteIcons::alarm, AppColors::current().accent, lineIconSize, ratio));
    m_clear->setIcon(makeIcon(Icon::close, palette().color(QPalette::WindowText), 16));
}

} // namespace tavrik::ui
