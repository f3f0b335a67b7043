#pragma once

#include "features/search/search_index.h"
#include "features/tasks/task_row_hooks.h"
#include "features/tasks/task_row_info.h"
#include "features/tasks/toggle_with_undo.h"
#include "platform/sql/live_query.h"

#include <QHash>
#include <QObject>
#include <QSet>

#include <memory>
#include <vector>

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// The search screen without widgets: the query and filters, the results over the live tasks, notes
// and projects, and the texts of the filter bar. The searched texts are prepared again, off the
// interface thread, only when the store delivers new rows; a keystroke only scans them.
class SearchController final : public QObject {
    Q_OBJECT
public:
    struct Choice {
        QString value;
        QString text;
        bool operator==(const Choice&) const = default;
    };

    SearchController(AppServices& appServices, TaskRowHooks hooks = {}, QObject* parent = nullptr);

    const AppLocalizations& l10n() const;

    // Every change of the input's text.
    void setInput(const QString& text);
    const QString& query() const { return m_query; }
    const SearchFilters& filters() const { return m_filters; }
    const SearchResults& results() const { return m_results; }

    // The last kind left cannot be turned off.
    void toggleKind(SearchKind kind);
    void setDone(DoneFilter done);
    // -1 clears the filter.
    void choosePriority(int priority);
    // The empty text clears the filter.
    void chooseList(const QString& listId);
    void chooseType(const QString& type);
    void chooseTag(const QString& tagId);

    QString countText() const;
    QString emptyText() const;
    QString doneLabel() const;
    QString priorityLabel() const;
    QString listLabel() const;
    QString typeLabel() const;
    QString tagLabel() const;
    std::vector<Choice> doneChoices() const;
    std::vector<Choice> priorityChoices() const;
    // The main list first, then the other lists of the active space.
    std::vector<Choice> listChoices() const;
    std::vector<Choice> typeChoices() const;
    std::vector<Choice> tagChoices() const;
    bool hasLists() const { return !m_lists.empty(); }
    bool hasTags() const { return !m_tags.empty(); }

    // The line under a task's row: its list's text, then " · " and its day when it is scheduled.
    QString taskDetail(const db::Task& task) const;
    // A found task's row as every list shows it: badges, tags and checklist progress. Described once
    // per change of the task or of what the row shows around it.
    const TaskRowInfo& taskRow(const db::Task& task) const;
    QString language() const;

    // A task row's gestures, as on every other task row: a tap opens what the row stands for, the
    // check box ticks it (a project's update item asks for the update instead), the context menu
    // opens the task's actions.
    void tapTask(const db::Task& task);
    QFuture<void> checkTask(const db::Task& task, QObject* context, OfferUndo offerUndo);
    void taskActions(const db::Task& task);
    QFuture<void> setPriority(const db::Task& task, int priority);
    // The carry badge of a task carried over more than one day offers to move it.
    void carryBadge(const db::Task& task);
    // A voice task's play button plays or pauses its recording, the viewer's too.
    void togglePlay(const db::Task& task);
    PlayButtonLook playButton(const QString& mediaId) const;

signals:
    // fromStore: the rows changed under the same query, so the view keeps its place.
    void resultsChanged(bool fromStore);
    // Lists, tags or the chips' labels changed.
    void filtersChanged();
    // The player or a shown recording changed: the play buttons are painted again.
    void playButtonsChanged();

private:
    // A task of a list shared with the user as a viewer: shown, never changed.
    bool isViewersTask(const db::Task& task) const;
    // Builds the corpus off the interface thread; the results shown stay until it lands.
    void rebuildCorpus();
    void corpusBuilt();
    void readLists();
    void readTags();
    void readChecklists();
    void find(bool fromStore);
    void filtersEdited();

    AppServices& m_appServices;
    TaskRowHooks m_hooks;
    QString m_query;
    SearchFilters m_filters;
    std::shared_ptr<const SearchCorpus> m_corpus;
    bool m_building = false;
    bool m_buildAgain = false;
    SearchResults m_results;
    std::vector<Choice> m_lists;
    QHash<QString, QString> m_listTexts;
    QSet<QString> m_viewerLists;
    std::vector<db::Tag> m_tags;
    std::unique_ptr<sql::LiveQuery<std::vector<db::SubTask>>> m_subTasks;
    QHash<QString, ChecklistCount> m_checklists;
    mutable QHash<QString, TaskRowInfo> m_taskRows;
    mutable QDate m_rowsDescribedOn;
};

} // namespace tavrik::ui
