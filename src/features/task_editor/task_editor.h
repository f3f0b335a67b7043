#pragma once

#include "features/task_editor/side_panel_maker.h"
#include "features/task_editor/task_editor_controller.h"

#include <QWidget>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class Localization;
class NamesEditor;
class SubTaskEditor;
class TagPicker;

// Every field of one task in one form, written together by Save; the checklist, tags made on the spot
// and attachments are stored at once by their own views. Shown in a dialog and as the task page.
class TaskEditor final : public QWidget {
    Q_OBJECT
public:
    // At this window width and above the form and the side panel stand side by side.
    static constexpr int wideFrom = 760;

    TaskEditor(AppServices& appServices, const QString& taskId, bool fullPage, SidePanelMaker sidePanel,
               QWidget* parent = nullptr);

    TaskEditorController& controller() const { return *m_controller; }
    bool isFullPage() const { return m_fullPage; }
    bool isWide() const { return m_wide; }
    // The dialog follows its parent window's width; the page follows its own window.
    void setWide(bool wide);
    // The height that shows the whole form without scrolling (while loading, the loading area).
    int preferredHeight() const;

    QPlainTextEdit* titleField() const { return m_title; }
    QLabel* infoText() const { return m_info; }
    QPushButton* statusChip(bool done) const;
    NamesEditor* namesEditor() const { return m_names; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    SubTaskEditor* checklist() const { return m_checklist; }
    QPushButton* priorityChip(int priority) const;
    TagPicker* tagPicker() const { return m_tags; }
    QComboBox* repeatBox() const { return m_repeat; }
    QLabel* repeatSourceNote() const { return m_sourceNote; }
    QCheckBox* remindBox() const { return m_remind; }
    QPushButton* dateButton() const { return m_date; }
    QPushButton* timeButton() const { return m_time; }
    QPushButton* saveButton() const { return m_save; }
    // Where the media view, the attachments and the side panel go.
    QWidget* mediaSlot() const { return m_mediaSlot; }
    QWidget* attachmentsSlot() const { return m_attachmentsSlot; }
    QWidget* sidePanelSlot() const { return m_sidePanelSlot; }

signals:
    // Saved, or the task is gone: the dialog closes, the page goes back.
    void closeRequested();
    // Loaded, or the form grew or shrank: a dialog around it sizes itself again.
    void preferredHeightChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildForm();
    QLabel* caption(QWidget* parent);
    void onLoaded();
    void fillSlots();
    void syncFromController();
    void retranslate();
    void arrange();
    void pickDate();
    void pickTime();
    void save();
    QLocale locale() const;

    AppServices& m_appServices;
    Localization& m_localization;
    TaskEditorController* m_controller;
    SidePanelMaker m_makeSidePanel;
    bool m_fullPage;
    bool m_wide = false;
    bool m_filled = false;

    QWidget* m_body;
    QHBoxLayout* m_bodyLayout;
    QScrollArea* m_scroll;
    QWidget* m_scrollContent;
    QVBoxLayout* m_scrollLayout;
    QWidget* m_form = nullptr;
    QWidget* m_panelDivider;
    QWidget* m_sidePanelSlot;

    QWidget* m_mediaSlot = nullptr;
    QPlainTextEdit* m_title = nullptr;
    QLabel* m_info = nullptr;
    QButtonGroup* m_status = nullptr;
    NamesEditor* m_names = nullptr;
    QPlainTextEdit* m_description = nullptr;
    SubTaskEditor* m_checklist = nullptr;
    QButtonGroup* m_priority = nullptr;
    TagPicker* m_tags = nullptr;
    QWidget* m_attachmentsSlot = nullptr;
    QLabel* m_attachmentsCaption = nullptr;
    QComboBox* m_repeat = nullptr;
    QLabel* m_sourceNote = nullptr;
    QCheckBox* m_remind = nullptr;
    QWidget* m_reminderRow = nullptr;
    QPushButton* m_date = nullptr;
    QPushButton* m_time = nullptr;
    QPushButton* m_save;
    QList<QLabel*> m_captions;
};

} // namespace tavrik::ui
