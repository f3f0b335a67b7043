/*
 * Holds the notification texts in English and Arabic as two tables, built on first use and handed
 * out by reference. sharedBody composes the one text that needs a name and a title, and picks the
 * sentence by the language code stored in its own table.
 */
#include "data/domain/reminder_texts.h"

namespace tavrik::domain {

QString ReminderTexts::sharedBody(const QString& who, const QString& title) const {
    if (language == QLatin1String("ar"))
        return QStringLiteral("شارك ") + who + QStringLiteral(" معك “") + title + QStringLiteral("”");
    return who + QStringLiteral(" shared “") + title + QStringLiteral("” with you");
}

const ReminderTexts& englishReminderTexts() {
    // The strings are matched to the fields by position. All are QString, so a swapped pair would
    // still compile: keep the order of the struct, here and in the Arabic table.
    static const ReminderTexts texts{
        QStringLiteral("en"),
        QStringLiteral("Tavrik"),
        QStringLiteral("Reminder"),
        QStringLiteral("Task reminder"),
        QStringLiteral("Repeating task"),
        QStringLiteral("Snoozed reminder"),
        QStringLiteral("Start of your work day"),
        QStringLiteral("Read and update your main task list."),
        QStringLiteral("Morning briefing"),
        QStringLiteral("How did today go?"),
        QStringLiteral("See what you finished, reschedule what is left and note project updates."),
        QStringLiteral("Shared with you"),
        QStringLiteral("New task assigned to you"),
        QStringLiteral("Snooze 10 min"),
        QStringLiteral("Snooze 1 hour"),
    };
    return texts;
}

const ReminderTexts& reminderTextsFor(const QString& language) {
    static const ReminderTexts arabic{
        QStringLiteral("ar"),
        QStringLiteral("تافريك"),
        QStringLiteral("تذكير"),
        QStringLiteral("تذكير بمهمة"),
        QStringLiteral("مهمة متكررة"),
        QStringLiteral("تذكير مؤجّل"),
        QStringLiteral("بداية يوم عملك"),
        QStringLiteral("اقرأ قائمة مهامك الرئيسية وحدّثها."),
        QStringLiteral("ملخص الصباح"),
        QStringLiteral("كيف كان يومك؟"),
        QStringLiteral("راجع ما أنجزته، وأعد جدولة ما تبقّى، ودوّن تحديثات المشاريع."),
        QStringLiteral("تمت المشاركة معك"),
        QStringLiteral("مهمة جديدة مُسندة إليك"),
        QStringLiteral("تأجيل 10 دقائق"),
        QStringLiteral("تأجيل ساعة"),
    };
    // The match is exact: "ar" gets the Arabic table, while a tag with a region such as "ar-EG"
    // gets the English one.
    return language == QLatin1String("ar") ? arabic : englishReminderTexts();
}

} // namespace tavrik::domain
