#pragma once

#include <QFuture>
#include <QString>

#include <exception>
#include <optional>

class QWidget;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::repo {
class ViewOnlyError;
}

namespace tavrik::ui {

// Why the store refused a change: the list or the project it touches is shared with the user to view only.
QString viewOnlyMessage(const repo::ViewOnlyError& refusal, const AppLocalizations& l10n);
// The same for any failure; none when the failure is no such refusal.
std::optional<QString> viewOnlyMessage(const std::exception_ptr& failure, const AppLocalizations& l10n);

// Says why in a toast over the context's window, while the context lives.
void tellViewOnly(QWidget* context, AppServices& appServices, const repo::ViewOnlyError& refusal);
// The same for any failure. Whether it was such a refusal: any other failure is the caller's to handle.
bool tellIfViewOnly(QWidget* context, AppServices& appServices, const std::exception_ptr& failure);
// The change as it goes on, told first when it is refused that way; it still fails then.
QFuture<void> tellingViewOnly(QFuture<void> change, QWidget* context, AppServices& appServices);

} // namespace tavrik::ui
