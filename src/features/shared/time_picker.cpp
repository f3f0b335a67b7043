/*
 * Turns typed text into a QTime and asks for one in a dialog. Parsing goes in stages: compacted()
 * normalises the text, takeDayHalf() cuts an AM or PM suffix from it, and what remains must be a
 * bare hour with optional minutes. TimeField ties that parser to a line edit, with one locale for
 * both writing and reading, and confirm() accepts the dialog only when the field parses.
 * pickTime() hands the dialog to openPicker() and returns its future.
 */
#include "features/shared/time_picker.h"

#include "features/shared/picker_dialog.h"
#include "l10n/gen/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Lower case, without spaces or direction marks (the locales' own formats put narrow no-break spaces
// before AM and PM, and marks around Arabic text), with every decimal digit in Latin.
QString compacted(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c.isSpace() || c.category() == QChar::Other_Format)
            continue;
        // digitValue() is -1 for a character that is no digit, so an Arabic-Indic five becomes '5'
        // while 'P' becomes 'p'.
        const int digit = c.digitValue();
        out += digit >= 0 ? QChar(u'0' + digit) : c.toLower();
    }
    return out;
}

// The day half that a suffix names, removed from text: 0 for AM, 12 for PM, none without a suffix.
std::optional<int> takeDayHalf(QString& text, const QLocale& locale)
{
    // The locale's texts are compacted like the input, or one with a space or a capital in it
    // could not match. An empty one has to be skipped below, since any input ends with an empty
    // string.
    const std::pair<QStringList, int> halves[] = {
        {{QStringLiteral("a.m."), QStringLiteral("am"), QStringLiteral("a"), compacted(locale.amText())}, 0},
        {{QStringLiteral("p.m."), QStringLiteral("pm"), QStringLiteral("p"), compacted(locale.pmText())}, 12},
    };
    for (const auto& [suffixes, offset] : halves)
        for (const QString& suffix : suffixes)
            if (!suffix.isEmpty() && text.endsWith(suffix)) {
                text.chop(suffix.size());
                return offset;
            }
    return std::nullopt;
}

} // namespace

std::optional<QTime> parseTypedTime(const QString& text, const QLocale& locale)
{
    QString compact = compacted(text);
    const std::optional<int> half = takeDayHalf(compact, locale);
    // Only the digits and their separator may be left by now: "5", "17:30" and "17.30" match,
    // "5:3" and "1730" do not.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})(?:[:.](\\d{2}))?$"));
    const QRegularExpressionMatch match = pattern.match(compact);
    if (!match.hasMatch())
        return std::nullopt;
    int hour = match.captured(1).toInt();
    const int minute = match.hasCaptured(2) ? match.captured(2).toInt() : 0;
    if (minute > 59)
        return std::nullopt;
    if (half) {
        // With a suffix the hour must be 1 to 12, so "0 am" and "17:30 pm" are refused.
        if (hour < 1 || hour > 12)
            return std::nullopt;
        // 12 wraps to 0 before the offset is added: 12 am gives 0, 12 pm gives 12 and 5 pm gives
        // 17.
        hour = hour % 12 + *half;
    } else if (hour > 23) {
        return std::nullopt;
    }
    return QTime(hour, minute);
}

TimeField::TimeField(const QLocale& locale, QWidget* parent)
    : QLineEdit(parent)
    , m_timeLocale(locale)
{
    setObjectName(QStringLiteral("timeField"));
}

void TimeField::setTime(const QTime& time)
{
    setText(m_timeLocale.toString(time, QLocale::ShortFormat));
}

std::optional<QTime> TimeField::time() const
{
    return parseTypedTime(text(), m_timeLocale);
}

TimePickerDialog::TimePickerDialog(const AppLocalizations& l10n, const QTime& initial, const QLocale& locale,
                                   QWidget* parent)
    : QDialog(parent)
    , m_editor(new TimeField(locale, this))
    , m_ok(new QPushButton(l10n.ok(), this))
    , m_error(new QLabel(l10n.timePickerInvalid(), this))
{
    QVBoxLayout* column = startPickerFrame(this, QStringLiteral("timePicker"), l10n.timePickerTitle());
    m_editor->setTime(initial);
    m_editor->setLayoutDirection(Qt::LeftToRight);
    QFont big = m_editor->font();
    big.setPixelSize(20);
    m_editor->setFont(big);
    column->addWidget(m_editor);
    m_error->setObjectName(QStringLiteral("timePickerError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    QPalette errorColours = m_error->palette();
    errorColours.setColor(QPalette::WindowText, QColor(0xd9, 0x30, 0x25));
    m_error->setPalette(errorColours);
    m_error->hide();
    column->addWidget(m_error);
    finishPickerFrame(this, column, l10n, m_ok);
    connect(m_ok, &QPushButton::clicked, this, &TimePickerDialog::confirm);
    // textEdited comes from the user's typing and not from setText(), so the message goes at the
    // first correction.
    connect(m_editor, &QLineEdit::textEdited, m_error, &QWidget::hide);
    m_editor->setFocus();
    m_editor->selectAll();
}

void TimePickerDialog::confirm()
{
    // A refused attempt leaves m_picked empty, even if an earlier one had filled it.
    m_picked = m_editor->time();
    if (!m_picked) {
        m_error->show();
        m_editor->setFocus(Qt::OtherFocusReason);
        m_editor->selectAll();
        return;
    }
    accept();
}

QFuture<std::optional<QTime>> pickTime(QWidget* parent, const AppLocalizations& l10n, const QTime& initial,
                                       const QLocale& locale)
{
    return openPicker(new TimePickerDialog(l10n, initial, locale, parent ? parent->window() : nullptr));
}

} // namespace tavrik::ui
