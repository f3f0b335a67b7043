#pragma once

#include "features/shell/placeholder_pages.h"

class QDialog;

namespace tavrik::ui {

// Opens, over the window of context, the placeholder page of a screen that is not built yet (sharing,
// activity, public links, project links); its way back closes it. Gives the dialog, which deletes itself
// when closed.
QDialog* showLaterScreen(QWidget* context, Providers& providers, TitleText title);

} // namespace tavrik::ui
