/*
 * Declares a widget that wires one CalendarController to a set of rows and buttons and hands out
 * plain pointers to them, so that the code around it can reach single controls.
 */
#pragma once

#include "features/settings/calendar_controller.h"

#include <QWidget>

class QPushButton;

namespace tavrik::ui {

// Only pointers and references to these types appear below, so forward declarations are enough;
// code that calls into them needs their headers.
class Localization;
class ProgressCircle;
class SettingsTile;
class SwitchTile;
class TrailingIcon;

// The Google Calendar rows of the settings. Loads the connection status when first shown.
class CalendarSection final : public QWidget {
    Q_OBJECT
public:
    CalendarSection(CalendarController::Services services, Localization& localization,
                    QWidget* parent = nullptr);

    // Gives a mutable controller even from a const section, since constness does not reach through
    // the pointer.
    CalendarController& controller() const { return *m_controller; }
    SettingsTile* mainTile() const { return m_main; }
    SwitchTile* syncSwitch() const { return m_switch; }
    QPushButton* syncNowButton() const { return m_syncNow; }
    QPushButton* disconnectButton() const { return m_disconnect; }
    QPushButton* reconnectButton() const { return m_reconnect; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    // Held by reference, so the object it is bound to has to outlive this widget.
    Localization& m_localization;
    CalendarController* m_controller;
    SettingsTile* m_main;
    ProgressCircle* m_progress;
    TrailingIcon* m_chevron;
    SwitchTile* m_switch;
    QWidget* m_buttons;
    QPushButton* m_syncNow;
    QPushButton* m_disconnect;
    QPushButton* m_reconnect;
    bool m_requested = false;
};

} // namespace tavrik::ui
