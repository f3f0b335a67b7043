#pragma once

#include "features/export/text_import.h"
#include "features/shared/shell_icon_button.h"

class QMenu;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class Localization;
class TitleBar;

// The application menu of the top-level screens: review, note import, archive, settings, the floating
// bubble, help and sign-out.
class AppMenuButton final : public ShellIconButton {
    Q_OBJECT
public:
    static const QStringList& values();

    AppMenuButton(AppServices& appServices, QWidget* parent = nullptr,
                  TextFilePicker pickFile = pickTextFile);

    // The menu of the button, built in the interface language; its actions carry the values as data.
    QMenu* buildMenu();
    // What choosing the item of that value does.
    void choose(const QString& value);

private:
    void importNote();
    void startFloatingBubble();

    AppServices& m_appServices;
    TextFilePicker m_pickFile;
};

// The title-bar actions of the top-level screens: the sync label (when asked for) with a gap, the
// application menu and a trailing gap.
QWidget* tabBarActions(AppServices& appServices, QWidget* parent, bool sync = true);

// The top bar of a main-screen tab: the drawer's menu button, the title and the title-bar actions.
TitleBar* tabTitleBar(AppServices& appServices, QWidget* parent);

// A close button for a page shown in a detail pane; none for a page pushed full-screen.
QToolButton* paneCloseAction(QWidget* context, Localization& localization, QWidget* parent);

} // namespace tavrik::ui
