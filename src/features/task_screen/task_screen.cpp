/*
 * Shows a single task as a page, starting with an asynchronous lookup of its id. The constructor
 * builds the title bar and a stack with the spinner and the note, then starts the lookup. Its
 * result either creates the editor and adds it to the stack, or leads to the note. showState() is
 * the one place that records the state and switches the page after that.
 */
#include "features/task_screen/task_screen.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "data/repository/repository.h"
#include "features/shared/async_view.h"
#include "features/shared/master_detail.h"
#include "features/shared/title_bar.h"
#include "features/task_editor/task_editor.h"
#include "features/task_screen/task_side_panel.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

TaskScreen::TaskScreen(AppServices& appServices, const QString& id, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_id(id)
    , m_pages(new QStackedWidget(this))
    , m_busy(new BusyPage(28, m_pages))
    , m_missing(new QLabel(m_pages))
{
    setObjectName(QStringLiteral("taskScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TitleBar(appServices.localizationProvider.read(), this, {.leading = 8, .trailing = 16});
    m_back = bar->addExit(this, TitleBar::Exit::back);
    m_title = bar->addTitle([](const AppLocalizations& l10n) { return l10n.editTaskTitle(); });
    column->addWidget(bar);
    column->addWidget(m_pages, 1);

    // The first widget added to a QStackedWidget becomes the current one, so the spinner shows
    // without a showState() call, matching the initial loading state.
    m_pages->addWidget(m_busy);
    m_missing->setObjectName(QStringLiteral("taskScreenMissing"));
    m_missing->setTextFormat(Qt::PlainText);
    m_missing->setAlignment(Qt::AlignCenter);
    m_missing->setWordWrap(true);
    m_pages->addWidget(m_missing);

    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &TaskScreen::showNote);

    // The continuations may outlast the page, so they reach it through a guarded pointer and stop
    // when it is gone.
    QPointer<TaskScreen> self(this);
    appServices.repositoryProvider.read()
        .getTask(id)
        .then(this,
              [self](const std::optional<db::Task>& found) {
                  if (!self)
                      return;
                  if (!found) {
                      self->showState(State::missing);
                      return;
                  }
                  // The editor is created only for a row that exists. It must be stored in
                  // m_editor and added to the stack before showState(), which makes it the current
                  // page.
                  self->m_editor =
                      new TaskEditor(self->m_appServices, found->id, true, makeTaskSidePanel, self->m_pages);
                  self->m_pages->addWidget(self->m_editor);
                  connect(self->m_editor, &TaskEditor::closeRequested, self,
                          [page = self.data()] { closeDetail(page); });
                  self->showState(State::editing);
              })
        .onFailed(this, [self](const std::exception& error) {
            if (!self)
                return;
            qDebug().noquote() << "task screen: lookup failed:" << error.what();
            // Kept as a member because showNote() needs it now and again after a language change.
            self->m_error = QString::fromUtf8(error.what());
            self->showState(State::failed);
        });
}

void TaskScreen::showState(State state)
{
    // Set before the switch, since showNote() picks its text by m_state.
    m_state = state;
    switch (state) {
    case State::loading:
        m_pages->setCurrentWidget(m_busy);
        break;
    case State::editing:
        m_pages->setCurrentWidget(m_editor);
        break;
    case State::missing:
    case State::failed:
        showNote();
        m_pages->setCurrentWidget(m_missing);
        break;
    }
}

// Also runs on each language change, whatever page is showing. Outside the failed state it writes
// the "gone" text, which stays unseen until the note becomes the current page.
void TaskScreen::showNote()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_missing->setText(m_state == State::failed ? l10n.taskScreenUnreadable(m_error) : l10n.taskScreenGone());
}

} // namespace tavrik::ui
