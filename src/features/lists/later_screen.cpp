#include "features/lists/later_screen.h"

#include <QDialog>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

QDialog* showLaterScreen(QWidget* context, Providers& providers, TitleText title)
{
    // Without a parent the page's own way back finds no router or pane to close, so it cannot pop the
    // page that opened it; the dialog closes itself instead.
    auto* dialog = new QDialog;
    dialog->setObjectName(QStringLiteral("laterScreen"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setLayoutDirection(context->layoutDirection());
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* page =
        new PlaceholderPage(providers, std::move(title), PlaceholderPage::Leading::back, false, dialog);
    layout->addWidget(page);
    if (auto* back = page->findChild<QToolButton*>(QStringLiteral("backButton")))
        QObject::connect(back, &QToolButton::clicked, dialog, &QDialog::reject);
    dialog->resize(420, 320);
    dialog->setWindowTitle(page->title());
    dialog->open();
    return dialog;
}

} // namespace tavrik::ui
