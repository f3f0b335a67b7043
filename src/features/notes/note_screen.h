#pragma once

#include "features/export/save_text_file.h"
#include "features/export/text_import.h"
#include "features/notes/note_screen_controller.h"

#include <QUrl>
#include <QWidget>

#include <functional>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class AsyncView;
class BidiText;
class ListColorDot;
class ListProjectChip;
class MeetingHeader;
class NoteEditor;
class NotePreview;
class NoteReminderLine;

// The page of one note or meeting note: its Markdown as tappable blocks, turned into a text input where
// the user taps, saved by itself 600 ms after the last keystroke, on leaving the input and on closing.
// Shown as a pushed page with a way back, or in a detail pane whose last action closes it (inPane).
class NoteScreen final : public QWidget {
    Q_OBJECT
public:
    // Hands a link that passed the scheme check to the desktop; tests stand in for the browser.
    using LinkOpener = std::function<bool(const QUrl& url)>;

    NoteScreen(AppServices& appServices, const QString& noteId, bool inPane, QWidget* parent = nullptr);
    ~NoteScreen() override;

    NoteScreenController& controller() { return m_controller; }
    // True once the note is shown, false while the progress indicator is.
    bool showsNote() const;
    bool isEditing() const;

    void editAt(qsizetype position);
    void showPreview();
    void openLink(const QString& target);
    void pickReminder();
    // The menu as it opens now; its actions carry the entries' values as data.
    QMenu* buildMenu();
    void choose(const QString& value);

    void setSavePathPicker(SavePathPicker pick) { m_pickSavePath = std::move(pick); }
    void setTextFilePicker(TextFilePicker pick) { m_pickTextFile = std::move(pick); }
    void setLinkOpener(LinkOpener open) { m_openLink = std::move(open); }

    BidiText* titleLabel() const { return m_title; }
    NotePreview* preview() const { return m_preview; }
    NoteEditor* editor() const { return m_editor; }
    NoteReminderLine* reminderLine() const { return m_reminderLine; }
    MeetingHeader* meetingHeader() const { return m_meetingHeader; }
    QToolButton* editButton() const { return m_editButton; }
    QToolButton* reminderButton() const { return m_reminderButton; }
    QToolButton* stickyButton() const { return m_stickyButton; }
    QToolButton* menuButton() const { return m_menuButton; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Ctrl+F searches from the note, also while its text is being written.
    void keyPressEvent(QKeyEvent* event) override;

private:
    QWidget* buildTitleBar();
    QWidget* buildBody();
    void showNote();
    void showContent();
    void showVoiceRow(const db::Note& note);
    void showProjectChip(const db::Note& note);
    void refreshPreviewText();
    void retranslate();
    void tintButtons();
    void afterNextFrame(std::function<void()> step);
    void addChecklist();
    void rename(const db::Note& note);
    void linkProject(const db::Note& note);
    void archive(const db::Note& note);
    void exportNote(const db::Note& note);
    void importNote(const db::Note& note);
    void remove(const db::Note& note);

    AppServices& m_appServices;
    NoteScreenController m_controller;
    bool m_inPane;
    SavePathPicker m_pickSavePath = pickSavePath;
    TextFilePicker m_pickTextFile = pickTextFile;
    LinkOpener m_openLink;
    std::unique_ptr<Timer> m_nextFrame;

    AsyncView* m_async = nullptr;
    QLabel* m_goneMessage = nullptr;
    ListColorDot* m_colorDot = nullptr;
    BidiText* m_title = nullptr;
    QToolButton* m_backButton = nullptr;
    QToolButton* m_editButton = nullptr;
    QToolButton* m_reminderButton = nullptr;
    QToolButton* m_stickyButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QToolButton* m_closeButton = nullptr;
    NoteReminderLine* m_reminderLine = nullptr;
    MeetingHeader* m_meetingHeader = nullptr;
    QWidget* m_voiceRow = nullptr;
    QWidget* m_chipRow = nullptr;
    ListProjectChip* m_projectChip = nullptr;
    std::optional<QString> m_shownProject;
    std::optional<QString> m_shownVoiceMedia;
    QStackedWidget* m_content = nullptr;
    QWidget* m_previewPanel = nullptr;
    NotePreview* m_preview = nullptr;
    NoteEditor* m_editor = nullptr;
    // Whether the note's text or its blocks have been shown yet.
    bool m_contentShown = false;
    // The editor's text the blocks were last cut from; the blocks are cut again only when it changed.
    std::optional<QString> m_previewedText;
};

} // namespace tavrik::ui
