#pragma once

#include "core/direction/text_direction.h"
#include "features/share_intake/share_intake_controller.h"

#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QStackedWidget;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class SectionBar;
class ShareChoiceRow;

// The page of the route "/share": a preview of what was shared and where to file it.
class ShareScreen final : public QWidget {
    Q_OBJECT
public:
    // Opens the voice sheet on a shared audio file over the given view; `closed` runs once it has closed.
    using OpenAudioSheet =
        std::function<void(QWidget* over, const AudioImport& import, std::function<void()> closed)>;

    ShareScreen(AppServices& appServices, SharePayload payload, OpenAudioSheet openAudioSheet,
                QWidget* parent = nullptr);
    ~ShareScreen() override;

    ShareIntakeController& controller() const { return *m_controller; }
    QLabel* title() const { return m_title; }
    bool showsSpinner() const;
    BidiText* errorLabel() const { return m_error; }
    // The choices in order: the main list when there is one, the other lists, "New list…", then the note.
    std::vector<ShareChoiceRow*> choices() const;

private:
    QWidget* buildPreview();
    void leave(const std::optional<QString>& next);
    void askForNewList();
    void refresh();
    void refreshLists();

    std::unique_ptr<ShareIntakeController> m_controller;
    QLabel* m_title = nullptr;
    QStackedWidget* m_pages;
    QWidget* m_spinner;
    QLabel* m_audioNote = nullptr;
    SectionBar* m_taskBar;
    QVBoxLayout* m_listRows;
    ShareChoiceRow* m_mainRow;
    std::vector<ShareChoiceRow*> m_otherRows;
    std::vector<db::TaskList> m_shownLists;
    ShareChoiceRow* m_newListRow;
    SectionBar* m_orBar;
    ShareChoiceRow* m_noteRow;
    BidiText* m_error;
};

} // namespace tavrik::ui
