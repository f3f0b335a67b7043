#pragma once

#include "features/settings/voice_picker_controller.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tavrik::ui {

class Localization;
class SelectionMark;
class SettingsTile;

// One row of the voice picker: a round mark, the voice's name and detail, and its preview button.
class VoiceTile final : public QWidget {
    Q_OBJECT
public:
    explicit VoiceTile(QWidget* parent = nullptr);

    // Empty for the engine's default voice.
    QString voiceId;
    SettingsTile* tile = nullptr;
    SelectionMark* mark = nullptr;
    // None on the default row.
    QToolButton* previewButton = nullptr;
};

// The content of the read-aloud voice sheet.
class VoicePicker final : public QWidget {
    Q_OBJECT
public:
    VoicePicker(VoicePickerController::Services services, domain::SpeechEngine engine,
                Localization& localization, QWidget* parent = nullptr);

    VoicePickerController& controller() const { return *m_controller; }
    QLabel* errorLine() const { return m_error; }
    // The rows in order: the default row first.
    QList<VoiceTile*> rows() const;

private:
    void refresh();
    void rebuildRows();

    Localization& m_localization;
    VoicePickerController* m_controller;
    QLabel* m_title;
    QLabel* m_engine;
    QLabel* m_error;
    QWidget* m_loading;
    QScrollArea* m_scroll;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    std::optional<std::vector<domain::TtsVoice>> m_shownVoices;
    bool m_rowsBuilt = false;
};

// Opens the sheet for the engine over parent's window; the voices load at once.
VoicePicker* showVoicePicker(QWidget* parent, VoicePickerController::Services services,
                             domain::SpeechEngine engine, Localization& localization);

} // namespace tavrik::ui
