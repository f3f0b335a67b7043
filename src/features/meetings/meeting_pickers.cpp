/*
 * Connects the picker functions to the application's dialogs and supplies the interface texts and
 * the formatting locale, which the callers therefore need not know.
 */
#include "features/meetings/meeting_pickers.h"

#include "core/l10n/localization.h"
#include "features/meetings/day_range_picker.h"
#include "features/shared/date_picker.h"
#include "features/shared/time_picker.h"
#include "l10n/formatting_locale.h"

#include <QLocale>

namespace tavrik::ui {

MeetingPickers MeetingPickers::dialogs(Localization& localization)
{
    // The lambdas keep this pointer and ask it for the language on each call, so a dialog opened
    // after a language change follows it. The Localization must outlive every copy of the returned
    // pickers.
    Localization* l = &localization;
    return {
        .date =
            [l](QWidget* parent, QDate initial, QDate first, QDate last) {
                return pickDate(parent, l->l10n(), initial, first, last, formattingLocale(l->language()));
            },
        .time =
            [l](QWidget* parent, QTime initial) {
                return pickTime(parent, l->l10n(), initial, formattingLocale(l->language()));
            },
        .range =
            [l](QWidget* parent, DayRange initial, QDate first, QDate last) {
                return pickDayRange(parent, l->l10n(), initial, first, last, formattingLocale(l->language()));
            },
    };
}

} // namespace tavrik::ui
