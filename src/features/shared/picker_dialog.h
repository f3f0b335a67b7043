#pragma once

#include <QDate>
#include <QDialog>
#include <QFuture>
#include <QPromise>

#include <memory>
#include <optional>

class QCalendarWidget;
class QLocale;
class QPushButton;
class QVBoxLayout;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

// A calendar of the pickers: weeks start on the locale's first day, without week numbers, and only the
// days between first and last can be chosen.
QCalendarWidget* pickerCalendar(const QDate& selected, const QDate& first, const QDate& last,
                                const QLocale& locale, QWidget* parent);

// The frame of a picker dialog, named and titled: the title in bold heads the returned column, which
// takes the picker's own content before finishPickerFrame.
QVBoxLayout* startPickerFrame(QDialog* dialog, const QString& objectName, const QString& title);

// Cancel, which rejects the dialog, and the picker's OK button at the trailing end of the last row.
void finishPickerFrame(QDialog* dialog, QVBoxLayout* column, const AppLocalizations& l10n, QPushButton* ok);

// Opens the picker without blocking and deletes it once closed. Gives what it picked when accepted,
// else none.
template <class Picker>
auto openPicker(Picker* picker) -> QFuture<std::remove_cvref_t<decltype(picker->picked())>>
{
    using Result = std::remove_cvref_t<decltype(picker->picked())>;
    auto promise = std::make_shared<QPromise<Result>>();
    promise->start();
    picker->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(picker, &QDialog::finished, picker, [picker, promise](int result) {
        promise->addResult(result == QDialog::Accepted ? picker->picked() : Result());
        promise->finish();
    });
    picker->open();
    return promise->future();
}

} // namespace tavrik::ui
