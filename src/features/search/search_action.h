#pragma once

#include "features/shared/shell_icon_button.h"

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The app-bar button of the main tabs that opens the search page.
class SearchAction final : public ShellIconButton {
    Q_OBJECT
public:
    explicit SearchAction(AppServices& appServices, QWidget* parent = nullptr);

private:
    void retranslate();

    AppServices& m_appServices;
};

} // namespace tavrik::ui
