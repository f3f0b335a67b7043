/*
 * Builds the settings page once and then keeps it in step with the controller. build() creates the
 * rows without texts or values, retitle() writes the texts that depend only on the language, and
 * refresh() writes the current values. A click goes to the controller or opens a dialog; the
 * controller's changed signal then leads back to refresh(), which reads the settings afresh. The
 * section order, the enum and the title table must agree, because headers, bodies and titles are
 * matched by position.
 */
#include "features/settings/settings_screen.h"

#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "features/appearance/accent_swatch.h"
#include "features/appearance/palette_swatches.h"
#include "features/settings/account_section.h"
#include "features/settings/calendar_section.h"
#include "features/settings/mcp_section.h"
#include "features/settings/settings_body.h"
#include "features/settings/settings_rows.h"
#include "features/settings/voice_picker.h"
#include "features/shared/flow_layout.h"
#include "features/shared/title_bar.h"
#include "features/shared/time_picker.h"
#include "features/tags/manage_tags_dialog.h"
#include "l10n/formatting_locale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// The values are positions on the page, counted from 0, so sectionTotal comes out as 12. A new
// section needs its entry before sectionTotal, a block at the same place in build() and a title at
// the same place in retitle().
enum SectionIndex {
    accountIndex,
    mcpIndex,
    languageIndex,
    appearanceIndex,
    layoutIndex,
    speechIndex,
    organiseIndex,
    calendarIndex,
    workDaysIndex,
    workdayReminderIndex,
    reviewIndex,
    windowsIndex,
    sectionTotal,
};

// QTime turns invalid when a part is out of range, so each part is clamped by itself: 24:75
// becomes 23:59, and 24:00 becomes 23:00.
QTime timeOf(const domain::TimeOfDay& time)
{
    return QTime(std::clamp(time.hour, 0, 23), std::clamp(time.minute, 0, 59));
}

// The note starts empty; retitle() gives it its text. The side padding of 16 px lines it up with
// the content of the rows.
QLabel* makeNote(QWidget* parent, ColorOf color)
{
    auto* note = new QLabel(parent);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    setThemedTextColor(note, std::move(color),
                       QStringLiteral("font-size: 12px; padding: 2px 16px 6px 16px;"));
    return note;
}

} // namespace

// The controller is built from m_services, not from the parameter, which has been moved from by
// then. This relies on m_services being declared before m_controller in the class.
SettingsScreen::SettingsScreen(SettingsScreenServices services, Localization& localization, QWidget* parent)
    : QWidget(parent)
    , m_services(std::move(services))
    , m_localization(localization)
    , m_controller(new SettingsController(m_services.settings, this))
    , m_back(new QToolButton(this))
    , m_body(new SettingsBody(this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* bar = new TitleBar(localization, this, {.leading = 8, .trailing = 16, .vertical = 8});
    m_back->setParent(bar);
    m_back->setAutoRaise(true);
    m_back->setCursor(Qt::PointingHandCursor);
    // Visibility is settled once, here: a screen made without goBack has no back button for its
    // whole life.
    m_back->setVisible(bool(m_services.goBack));
    bar->row()->addWidget(m_back);
    bar->addTitle([](const AppLocalizations& l10n) { return l10n.settingsTitle(); });
    layout->addWidget(bar);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    layout->addWidget(line);
    layout->addWidget(m_body, 1);
    connect(m_back, &QToolButton::clicked, this, [this] {
        if (m_services.goBack)
            m_services.goBack();
    });

    // The rows must exist before the signals are connected, since refresh() and retitle() use the
    // row pointers without checking them.
    build();
    connect(m_controller, &SettingsController::changed, this, &SettingsScreen::refresh);
    // A language change needs both passes, because refresh() also writes translated or
    // locale-dependent texts: the default voice name and the times of day.
    connect(&localization, &Localization::changed, this, [this] {
        retitle();
        refresh();
    });
    retitle();
    refresh();
    // Both requests come after the changed signal is connected and the first refresh is done, so a
    // change they announce reaches rows that are ready to show it.
    m_controller->refreshLaunchAtStartup();
    m_controller->loadStickyPin();
}

// Makes an empty section with its header on top and returns it for build() to fill. The header is
// also stored by index for retitle() and for the pairing at the end of build().
QWidget* SettingsScreen::beginSection(int index)
{
    auto* section = new QWidget(m_body);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->setSpacing(0);
    auto* header = new SectionHeader(section);
    layout->addWidget(header);
    // A list insert is valid only up to the current size, so sections have to be begun in enum
    // order: index 3 needs the headers 0 to 2 in place.
    m_headers.insert(index, header);
    return section;
}

// Creates the sections in enum order, each with its rows and connections. Rows that stand for one
// value of a setting are stored next to that value, so retitle() and refresh() can loop over the
// pairs. It must run only once, as the lists are appended to and never cleared.
void SettingsScreen::build()
{
    using domain::HomeLayout;
    using domain::SpeechEngine;
    using domain::ThemeMode;
    std::vector<QWidget*> sections;
    const auto add = [](QWidget* section, QWidget* row) {
        section->layout()->addWidget(row);
        return row;
    };

    QWidget* section = beginSection(accountIndex);
    // The API client is dereferenced here, so the services must carry a non-null one.
    m_account = new AccountSection(*m_services.api, m_localization, section);
    add(section, m_account);
    sections.push_back(section);

    section = beginSection(mcpIndex);
    m_mcp = new McpSection(m_services.api->baseUrl(), m_localization, section);
    add(section, m_mcp);
    sections.push_back(section);

    section = beginSection(languageIndex);
    // The empty code is the choice to follow the device language, and retitle() recognises it by
    // isEmpty().
    for (const QString& code : {QString(), QStringLiteral("en"), QStringLiteral("ar")}) {
        auto* row = new RadioTile(section);
        add(section, row);
        m_languages.emplace_back(code, row);
        // The code is captured by value, because the loop variable is gone by the time of a click.
        // The mark does not move here; refresh() moves it when the controller reports the change.
        connect(row, &QAbstractButton::clicked, m_controller,
                [this, code] { m_controller->chooseLanguage(code); });
    }
    sections.push_back(section);

    section = beginSection(appearanceIndex);
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        auto* row = new RadioTile(section);
        add(section, row);
        m_themes.emplace_back(mode, row);
        connect(row, &QAbstractButton::clicked, m_controller,
                [this, mode] { m_controller->chooseThemeMode(mode); });
    }
    m_accentCaption = makeNote(section, &AppPalette::neutral500);
    add(section, m_accentCaption);
    // The picker's own swatches, drawn in the accents of the theme applied now.
    m_accents = new PaletteSwatches(
        QString(), [this](const QString& name) { m_controller->chooseAccent(name); }, m_localization,
        section);
    auto* swatchRow = new QWidget(section);
    auto* swatchBox = new QHBoxLayout(swatchRow);
    // The swatches keep room for their focus frame around each circle: the circles still start 16 in.
    const int frameRoom = AccentSwatch::focusMargin;
    swatchBox->setContentsMargins(16 - frameRoom, 0, 16 - frameRoom, 8 - frameRoom);
    swatchBox->addWidget(m_accents);
    // At the start edge, under its caption, like every other row.
    swatchBox->addStretch();
    add(section, swatchRow);
    m_chooseLook = new SettingsTile(section);
    m_chooseLook->setIcon(Icon::palette);
    m_chooseLook->setTrailing(new TrailingIcon(Icon::chevron, m_chooseLook));
    add(section, m_chooseLook);
    // The dialogs of other screens come in as functions that may be empty, so each is tested at
    // the click. Without one, the row stays visible and does nothing.
    connect(m_chooseLook, &QAbstractButton::clicked, this, [this] {
        if (m_services.showAppearancePicker)
            m_services.showAppearancePicker(this);
    });
    m_celebrations = new SwitchTile(section);
    add(section, m_celebrations);
    connect(m_celebrations, &SwitchTile::toggled, m_controller, &SettingsController::setCelebrations);
    sections.push_back(section);

    section = beginSection(layoutIndex);
    for (HomeLayout value : {HomeLayout::autoLayout, HomeLayout::separate, HomeLayout::combined}) {
        auto* row = new RadioTile(section);
        add(section, row);
        m_layouts.emplace_back(value, row);
        connect(row, &QAbstractButton::clicked, m_controller,
                [this, value] { m_controller->chooseLayout(value); });
    }
    sections.push_back(section);

    section = beginSection(speechIndex);
    for (SpeechEngine engine : {SpeechEngine::elevenlabs, SpeechEngine::device}) {
        auto* row = new RadioTile(section);
        add(section, row);
        m_engines.emplace_back(engine, row);
        // The device engine's row takes no clicks, yet refresh() can still mark it as selected
        // when the stored setting names that engine.
        row->setEnabled(engine != SpeechEngine::device);
        connect(row, &QAbstractButton::clicked, m_controller,
                [this, engine] { m_controller->chooseSpeechEngine(engine); });
    }
    m_voice = new SettingsTile(section);
    m_voice->setIcon(Icon::voice);
    m_voice->setTrailing(new TrailingIcon(Icon::chevron, m_voice));
    add(section, m_voice);
    connect(m_voice, &QAbstractButton::clicked, this, [this] {
        // The engine is read at the click, not captured when the row is built, so the picker opens
        // for the engine in use at that moment.
        showVoicePicker(this, m_services.voices, m_controller->settings().speechEngine(), m_localization);
    });
    sections.push_back(section);

    section = beginSection(organiseIndex);
    m_tags = new SettingsTile(section);
    m_tags->setIcon(Icon::tag);
    m_tags->setTrailing(new TrailingIcon(Icon::chevron, m_tags));
    add(section, m_tags);
    connect(m_tags, &QAbstractButton::clicked, this,
            [this] { showManageTagsDialog(this, m_services.tags, m_localization); });
    sections.push_back(section);

    section = beginSection(calendarIndex);
    m_calendar = new CalendarSection(m_services.calendar, m_localization, section);
    add(section, m_calendar);
    sections.push_back(section);

    section = beginSection(workDaysIndex);
    m_daysNote = makeNote(section, &AppPalette::neutral500);
    add(section, m_daysNote);
    auto* chips = new QWidget(section);
    auto* chipFlow = new FlowLayout(chips, 0, 8, 8);
    chipFlow->setContentsMargins(16, 4, 16, 4);
    // Weekdays count from 1 for Monday to 7 for Sunday, while the chip list counts from 0: weekday
    // 3, Wednesday, is m_dayChips[2].
    for (int weekday = 1; weekday <= 7; ++weekday) {
        auto* chip = new QPushButton(chips);
        // A checkable button flips itself before clicked is emitted, so the chip changes ahead of
        // the setting. refresh() then sets it from the stored days.
        chip->setCheckable(true);
        chip->setProperty("chip", true);
        chip->setCursor(Qt::PointingHandCursor);
        chipFlow->addWidget(chip);
        m_dayChips << chip;
        // Connected to clicked and not to toggled, because setChecked() in refresh() emits toggled
        // too and would write the setting again.
        connect(chip, &QPushButton::clicked, m_controller,
                [this, weekday] { m_controller->toggleWorkDay(weekday); });
    }
    add(section, chips);
    // This line stays red in any theme, so its colour function ignores the palette. refresh()
    // shows it only while no work day is chosen.
    m_noDays = makeNote(section, [](const AppPalette&) { return errorRed; });
    add(section, m_noDays);
    sections.push_back(section);

    section = beginSection(workdayReminderIndex);
    m_workdayReminder = new SwitchTile(section);
    add(section, m_workdayReminder);
    connect(m_workdayReminder, &SwitchTile::toggled, m_controller, &SettingsController::setWorkdayReminder);
    m_start = new SettingsTile(section);
    add(section, m_start);
    // The start row has no trailing widget; its subtitle shows the time, and refresh() disables
    // the row while the reminder is off.
    connect(m_start, &QAbstractButton::clicked, this, &SettingsScreen::pickStart);
    sections.push_back(section);

    section = beginSection(reviewIndex);
    m_review = new SwitchTile(section);
    add(section, m_review);
    connect(m_review, &SwitchTile::toggled, m_controller, &SettingsController::setReview);
    m_end = new SettingsTile(section);
    add(section, m_end);
    connect(m_end, &QAbstractButton::clicked, this, &SettingsScreen::pickEnd);
    m_openReview = new SettingsTile(section);
    m_openReview->setIcon(Icon::review);
    m_openReview->setTrailing(new TrailingIcon(Icon::chevron, m_openReview));
    add(section, m_openReview);
    connect(m_openReview, &QAbstractButton::clicked, this, [this] {
        if (m_services.openReview)
            m_services.openReview();
    });
    sections.push_back(section);

    section = beginSection(windowsIndex);
    m_launch = new SwitchTile(section);
    add(section, m_launch);
    // The switch moves only when refresh() reads the value back, so a request that changes nothing
    // leaves it where it was.
    connect(m_launch, &SwitchTile::toggled, m_controller, &SettingsController::toggleLaunchAtStartup);
    m_stickyPin = new SwitchTile(section);
    add(section, m_stickyPin);
    connect(m_stickyPin, &SwitchTile::toggled, m_controller, &SettingsController::toggleStickyPin);
    m_shortcuts = new SettingsTile(section);
    m_shortcuts->setIcon(Icon::keyboard);
    add(section, m_shortcuts);
    connect(m_shortcuts, &QAbstractButton::clicked, this, [this] {
        if (m_services.showHelp)
            m_services.showHelp(this);
    });
    sections.push_back(section);

    // Headers and bodies are paired by position here, so a section pushed out of order would
    // appear under another section's header.
    for (int i = 0; i < int(sections.size()); ++i)
        m_body->addSection(m_headers[i], sections[i]);
}

// Writes the texts that follow from the language alone. It runs once after build() and again on
// each language change, and it leaves the selected and enabled states alone.
void SettingsScreen::retitle()
{
    const AppLocalizations& l10n = m_localization.l10n();
    // The order follows SectionIndex. The array's fixed size would not catch a forgotten title:
    // the missing entry would be an empty string.
    const QString titles[sectionTotal] = {
        l10n.settingsAccount(),  l10n.settingsMcp(),
        l10n.settingsLanguage(), l10n.settingsAppearance(),
        l10n.settingsLayout(),   l10n.settingsSpeech(),
        l10n.settingsOrganise(), l10n.settingsGoogleCalendar(),
        l10n.settingsWorkDays(), l10n.settingsWorkdayReminder(),
        l10n.settingsReview(),   l10n.settingsWindows(),
    };
    for (int i = 0; i < sectionTotal; ++i)
        m_headers[i]->setTitle(titles[i]);
    m_body->retitle();
    // The arrow points to the start edge of the layout: right in a right-to-left interface, left
    // otherwise. As plain text it does not mirror itself, so it is chosen anew with each language
    // change.
    m_back->setText(layoutDirection() == Qt::RightToLeft ? QStringLiteral("→") : QStringLiteral("←"));
    m_back->setToolTip(l10n.back());
    m_back->setAccessibleName(l10n.back());

    for (auto& [code, row] : m_languages) {
        // Any code other than the empty one and "en" gets the Arabic name, so a further language
        // needs its own branch here as well as an entry in build().
        row->setTitle(code.isEmpty() ? l10n.settingsFollowDeviceLanguage()
                                     : (code == u"en" ? l10n.settingsEnglish() : l10n.settingsArabic()));
    }
    // The last branch takes whatever is neither system nor light, so a further theme mode would be
    // labelled dark until it is given a case.
    for (auto& [mode, row] : m_themes) {
        row->setTitle(mode == domain::ThemeMode::system  ? l10n.settingsFollowSystem()
                      : mode == domain::ThemeMode::light ? l10n.settingsLight()
                                                         : l10n.settingsDark());
    }
    m_accentCaption->setText(l10n.settingsAccentColour());
    m_chooseLook->setTitle(l10n.settingsChooseLook());
    m_chooseLook->setSubtitle(l10n.settingsChooseLookSubtitle());
    m_celebrations->setTitle(l10n.settingsCelebrations());
    m_celebrations->setSubtitle(l10n.settingsCelebrationsSubtitle());
    for (auto& [value, row] : m_layouts) {
        // Only the automatic layout has a subtitle; the other two rows keep theirs hidden because
        // it is never set.
        if (value == domain::HomeLayout::autoLayout) {
            row->setTitle(l10n.settingsLayoutAuto());
            row->setSubtitle(l10n.settingsLayoutAutoSubtitle());
        } else {
            row->setTitle(value == domain::HomeLayout::separate ? l10n.settingsLayoutSeparate()
                                                                : l10n.settingsLayoutCombined());
        }
    }
    for (auto& [engine, row] : m_engines) {
        const bool cloud = engine == domain::SpeechEngine::elevenlabs;
        row->setTitle(cloud ? l10n.settingsSpeechCloud() : l10n.settingsSpeechDevice());
        row->setSubtitle(cloud ? l10n.settingsSpeechCloudSubtitle() : l10n.settingsSpeechDeviceSubtitle());
    }
    m_voice->setTitle(l10n.settingsReadAloudVoice());
    m_tags->setTitle(l10n.settingsTags());
    m_tags->setSubtitle(l10n.settingsTagsSubtitle());
    m_daysNote->setText(l10n.settingsWorkDaysNote());
    // Monday comes first to match the chips, whose position i stands for weekday i + 1.
    const QString days[7] = {l10n.weekdayShortMon(), l10n.weekdayShortTue(), l10n.weekdayShortWed(),
                             l10n.weekdayShortThu(), l10n.weekdayShortFri(), l10n.weekdayShortSat(),
                             l10n.weekdayShortSun()};
    for (int i = 0; i < 7; ++i)
        m_dayChips[i]->setText(days[i]);
    m_noDays->setText(l10n.settingsWorkDaysEmpty());
    m_workdayReminder->setTitle(l10n.settingsWorkdayReminderSwitch());
    m_workdayReminder->setSubtitle(l10n.settingsWorkdayReminderSubtitle());
    m_start->setTitle(l10n.settingsStartOfWorkDay());
    m_review->setTitle(l10n.settingsReviewSwitch());
    m_review->setSubtitle(l10n.settingsReviewSubtitle());
    m_end->setTitle(l10n.settingsEndOfWorkDay());
    m_openReview->setTitle(l10n.settingsOpenReview());
    m_launch->setTitle(l10n.settingsStartWithWindows());
    m_launch->setSubtitle(l10n.settingsStartWithWindowsSubtitle());
    m_stickyPin->setTitle(l10n.settingsStickyPin());
    m_stickyPin->setSubtitle(l10n.settingsStickyPinSubtitle());
    m_shortcuts->setTitle(l10n.settingsKeyboardShortcuts());
    m_shortcuts->setSubtitle(l10n.settingsKeyboardShortcutsSubtitle());
}

// Copies the controller's current state into the rows. It may run at any time after build() and
// any number of times: the row setters used here do not emit the signals that write settings, so
// there is no loop back to the controller.
void SettingsScreen::refresh()
{
    const AppLocalizations& l10n = m_localization.l10n();
    const domain::Settings& settings = m_controller->settings();
    // The radio rows do not exclude each other by themselves. Comparing each row's value with the
    // stored one clears the old mark and sets the new one.
    for (auto& [code, row] : m_languages)
        row->setSelected(code == m_controller->language());
    for (auto& [mode, row] : m_themes)
        row->setSelected(mode == settings.themeMode());
    m_accents->setSelected(settings.palette());
    m_celebrations->setValue(settings.celebrations());
    for (auto& [value, row] : m_layouts)
        row->setSelected(value == settings.homeLayout());
    for (auto& [engine, row] : m_engines)
        row->setSelected(engine == settings.speechEngine());
    const std::optional<domain::TtsVoice> voice = m_controller->currentVoice();
    // With no current voice the row names the default in the interface language, which is one
    // reason a language change must also call refresh().
    m_voice->setSubtitle(voice ? voice->name : l10n.voiceDefault());

    const domain::WorkSchedule schedule = settings.workSchedule();
    // Position i is weekday i + 1, so stored days {1, 5} check the chips at 0 and 4, Monday and
    // Friday.
    for (int i = 0; i < 7; ++i)
        m_dayChips[i]->setChecked(schedule.days.contains(i + 1));
    m_noDays->setVisible(schedule.days.empty());
    const QLocale locale = formattingLocale(m_localization.language());
    m_workdayReminder->setValue(schedule.enabled);
    m_start->setSubtitle(locale.toString(timeOf(schedule.start), QLocale::ShortFormat));
    // The time stays readable while its switch is off, but the row cannot be clicked. The end time
    // below depends on the review switch in the same way.
    m_start->setEnabled(schedule.enabled);
    m_review->setValue(schedule.review);
    m_end->setSubtitle(locale.toString(timeOf(schedule.end), QLocale::ShortFormat));
    m_end->setEnabled(schedule.review);

    // An unknown startup state shows as off. Whether the row can be used is a separate question to
    // the controller, so a known value may still be locked.
    m_launch->setValue(m_controller->launchAtStartup().value_or(false));
    m_launch->setEnabled(m_controller->canChangeLaunchAtStartup());
    // Until the pin state is known the switch shows on but is disabled, so the assumed value
    // cannot be toggled.
    m_stickyPin->setValue(m_controller->stickyPin().value_or(true));
    m_stickyPin->setEnabled(m_controller->stickyPin().has_value());
}

// Opens the time picker at the stored start time, read at the click, and returns at once. The
// answer arrives later in the continuation, and the row changes through the controller and
// refresh().
void SettingsScreen::pickStart()
{
    const domain::WorkSchedule schedule = m_controller->settings().workSchedule();
    // The screen may be destroyed while the picker is open. The guarded pointer is then null and
    // the answer is dropped.
    QPointer<SettingsScreen> self(this);
    pickTime(this, m_localization.l10n(), timeOf(schedule.start), formattingLocale(m_localization.language()))
        .then(this, [self](const std::optional<QTime>& time) {
            // An empty result means no time was chosen and leaves the setting as it is. Only hour
            // and minute are passed on.
            if (self && time)
                self->m_controller->setWorkdayStart({time->hour(), time->minute()});
        });
}

// Works like pickStart(), but begins at the stored end time and writes the end of the work day.
void SettingsScreen::pickEnd()
{
    const domain::WorkSchedule schedule = m_controller->settings().workSchedule();
    QPointer<SettingsScreen> self(this);
    pickTime(this, m_localization.l10n(), timeOf(schedule.end), formattingLocale(m_localization.language()))
        .then(this, [self](const std::optional<QTime>& time) {
            if (self && time)
                self->m_controller->setWorkdayEnd({time->hour(), time->minute()});
        });
}

// Finds the row by comparing codes exactly: "en" gives the English row, while "en-GB" matches
// nothing and gives null. The empty code finds the row that follows the device.
RadioTile* SettingsScreen::languageRow(const QString& code) const
{
    for (const auto& [value, row] : m_languages) {
        if (value == code)
            return row;
    }
    return nullptr;
}

RadioTile* SettingsScreen::themeRow(domain::ThemeMode mode) const
{
    for (const auto& [value, row] : m_themes) {
        if (value == mode)
            return row;
    }
    return nullptr;
}

RadioTile* SettingsScreen::layoutRow(domain::HomeLayout layout) const
{
    for (const auto& [value, row] : m_layouts) {
        if (value == layout)
            return row;
    }
    return nullptr;
}

// Returns the device engine's row too, although that row is disabled. Null means build() made no
// row for the engine.
RadioTile* SettingsScreen::speechRow(domain::SpeechEngine engine) const
{
    for (const auto& [value, row] : m_engines) {
        if (value == engine)
            return row;
    }
    return nullptr;
}

} // namespace tavrik::ui
