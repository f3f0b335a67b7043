/*
 * Declares the settings page and the bundle of services it is built from. The screen owns one
 * controller, which holds the settings logic, and keeps pointers to the rows so that it can
 * rewrite their texts and values in place. Outside code supplies the services, then works through
 * the controller or reaches single rows through the accessors. The rows are created during
 * construction, so the accessors return them from then on.
 */
#pragma once

#include "features/settings/calendar_controller.h"
#include "features/settings/settings_controller.h"
#include "features/settings/voice_picker_controller.h"
#include "features/tags/manage_tags_controller.h"

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QToolButton;

namespace tavrik::ui {

class Localization;
class RadioTile;
class SectionHeader;
class SettingsBody;
class SettingsTile;
class SwitchTile;
class AccountSection;
class CalendarSection;
class McpSection;
class PaletteSwatches;

// What the settings screen reaches: the setters, the server, and the dialogs of other screens.
struct SettingsScreenServices {
    SettingsController::Services settings;
    // Null by default, but it must be set before the screen is built: the constructor dereferences
    // it for the account and MCP sections.
    api::ApiClient* api = nullptr;
    CalendarController::Services calendar;
    VoicePickerController::Services voices;
    ManageTagsController::Services tags;
    // This and the next two functions may be left empty; their rows are still shown, and a click
    // on them then does nothing.
    std::function<void(QWidget* over)> showAppearancePicker;
    std::function<void(QWidget* over)> showHelp;
    std::function<void()> openReview;
    // Empty when the screen is the only page.
    std::function<void()> goBack;
};

// Every user setting of the main window, in twelve sections. Each control shows the current value and
// writes through the settings setters; a value changed elsewhere shows at once.
class SettingsScreen final : public QWidget {
    Q_OBJECT
public:
    // The services are taken by value and moved in. The localization is kept by reference, so it
    // must outlive the screen.
    SettingsScreen(SettingsScreenServices services, Localization& localization, QWidget* parent = nullptr);

    // The controller is a child of the screen, so the reference is valid only as long as the
    // screen lives.
    SettingsController& controller() const { return *m_controller; }
    SettingsBody* body() const { return m_body; }

    // The rows a test drives, by the setting they show.
    RadioTile* languageRow(const QString& code) const;
    // The lookups by value return null when no row was made for the value, unlike the accessors of
    // single rows.
    RadioTile* themeRow(domain::ThemeMode mode) const;
    RadioTile* layoutRow(domain::HomeLayout layout) const;
    RadioTile* speechRow(domain::SpeechEngine engine) const;
    PaletteSwatches* accentSwatches() const { return m_accents; }
    SwitchTile* celebrationsRow() const { return m_celebrations; }
    SettingsTile* voiceRow() const { return m_voice; }
    SettingsTile* tagsRow() const { return m_tags; }
    // Seven chips with Monday first, so weekday n is at n - 1.
    QList<QPushButton*> dayChips() const { return m_dayChips; }
    QLabel* noDaysLine() const { return m_noDays; }
    SwitchTile* workdayReminderRow() const { return m_workdayReminder; }
    SettingsTile* startRow() const { return m_start; }
    SwitchTile* reviewRow() const { return m_review; }
    SettingsTile* endRow() const { return m_end; }
    SettingsTile* openReviewRow() const { return m_openReview; }
    SwitchTile* launchAtStartupRow() const { return m_launch; }
    SwitchTile* stickyPinRow() const { return m_stickyPin; }
    SettingsTile* shortcutsRow() const { return m_shortcuts; }
    SettingsTile* chooseLookRow() const { return m_chooseLook; }
    AccountSection* accountSection() const { return m_account; }
    CalendarSection* calendarSection() const { return m_calendar; }
    McpSection* mcpSection() const { return m_mcp; }

private:
    // The index must equal the number of sections begun so far, because the header is inserted at
    // that place in m_headers.
    QWidget* beginSection(int index);
    void build();
    void retitle();
    void refresh();
    void pickStart();
    void pickEnd();

    // Must stay declared before m_controller: members are initialised in this order, and the
    // controller is built from the stored services.
    SettingsScreenServices m_services;
    Localization& m_localization;
    SettingsController* m_controller;
    QToolButton* m_back;
    SettingsBody* m_body;
    // One header for each section, in page order. This and the row pointers below do not own
    // anything; Qt's parent widgets delete the rows.
    QList<SectionHeader*> m_headers;
    // Each pair ties a stored value to the row that stands for it. The four lists are filled once
    // in build() and keep the order shown on the page.
    std::vector<std::pair<QString, RadioTile*>> m_languages;
    std::vector<std::pair<domain::ThemeMode, RadioTile*>> m_themes;
    std::vector<std::pair<domain::HomeLayout, RadioTile*>> m_layouts;
    std::vector<std::pair<domain::SpeechEngine, RadioTile*>> m_engines;
    PaletteSwatches* m_accents = nullptr;
    QLabel* m_accentCaption = nullptr;
    SettingsTile* m_chooseLook = nullptr;
    SwitchTile* m_celebrations = nullptr;
    SettingsTile* m_voice = nullptr;
    SettingsTile* m_tags = nullptr;
    QLabel* m_daysNote = nullptr;
    QList<QPushButton*> m_dayChips;
    QLabel* m_noDays = nullptr;
    SwitchTile* m_workdayReminder = nullptr;
    SettingsTile* m_start = nullptr;
    SwitchTile* m_review = nullptr;
    SettingsTile* m_end = nullptr;
    SettingsTile* m_openReview = nullptr;
    SwitchTile* m_launch = nullptr;
    SwitchTile* m_stickyPin = nullptr;
    SettingsTile* m_shortcuts = nullptr;
    AccountSection* m_account = nullptr;
    CalendarSection* m_calendar = nullptr;
    McpSection* m_mcp = nullptr;
};

} // namespace tavrik::ui
