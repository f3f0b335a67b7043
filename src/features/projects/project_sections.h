#pragma once

#include "data/db/gen/tables.h"

#include <QFrame>
#include <QPointer>
#include <QToolButton>

#include <map>

class QLabel;
class QProgressBar;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class ListColorDot;
class ProjectScreenController;

// The caption of a section of the project page: small, bold and spaced, in the secondary colour.
QLabel* sectionTitle(QWidget* parent);
// A card holding the rows of a section.
QFrame* sectionCard(QWidget* parent);
// A line of secondary text that stands for an empty section.
QLabel* emptyLine(QWidget* parent);

// The top card of the project page: status, progress, description, dates and the progress bar.
class ProjectHeader final : public QFrame {
    Q_OBJECT
public:
    ProjectHeader(AppServices& appServices, QWidget* parent = nullptr);
    void show(const db::Project& project, int done, int total);
    QString statusText() const;
    QString progressText() const;
    QString datesText() const;
    bool showsProgressBar() const;
    bool showsDescription() const;

private:
    AppServices& m_appServices;
    ListColorDot* m_dot;
    QLabel* m_status;
    QLabel* m_progress;
    BidiText* m_description;
    QLabel* m_dates;
    QProgressBar* m_bar;
};

// The TASK LISTS card: the lists linked to the project, the main one starred; each with its open and
// done counts. A viewer sees them without the buttons that change them.
class ProjectListsSection final : public QWidget {
    Q_OBJECT
public:
    ProjectListsSection(AppServices& appServices, ProjectScreenController& controller,
                        QWidget* parent = nullptr);
    void setProjectName(const QString& name) { m_projectName = name; }
    void setReadOnly(bool readOnly);
    QWidget* newListButton() const { return m_newList; }
    QWidget* linkButton() const { return m_link; }
    QLabel* emptyText() const { return m_empty; }
    // The rows shown, in order, each named after its list's id.
    QList<QWidget*> rows() const;

private:
    void retranslate();
    void refresh();
    void newList();
    void linkList();
    void linkAsFirst(const db::TaskList& list);

    AppServices& m_appServices;
    ProjectScreenController& m_controller;
    QString m_projectId;
    QString m_projectName;
    QToolButton* m_newList;
    QToolButton* m_link;
    QLabel* m_title;
    QLabel* m_empty;
    QFrame* m_card;
    QVBoxLayout* m_rows;
    bool m_readOnly = false;
};

// The NOTES or MEETINGS card of the project page, with its "New" button.
class ProjectNotesSection final : public QWidget {
    Q_OBJECT
public:
    ProjectNotesSection(AppServices& appServices, ProjectScreenController& controller, bool meetings,
                        QWidget* parent = nullptr);
    void setProjectName(const QString& name) { m_projectName = name; }
    void setReadOnly(bool readOnly);
    QWidget* newButton() const { return m_new; }
    QLabel* emptyText() const { return m_empty; }
    QList<QWidget*> rows() const;

private:
    void retranslate();
    void refresh();
    void create();

    AppServices& m_appServices;
    ProjectScreenController& m_controller;
    QString m_projectId;
    bool m_meetings;
    QString m_projectName;
    QToolButton* m_new;
    QLabel* m_title;
    QLabel* m_empty;
    QFrame* m_card;
    QVBoxLayout* m_rows;
};

// The UPDATES feed: the project's updates, newest first.
class ProjectUpdatesSection final : public QWidget {
    Q_OBJECT
public:
    ProjectUpdatesSection(AppServices& appServices, const QString& projectId, QWidget* parent = nullptr);
    QLabel* emptyText() const { return m_empty; }
    int cardCount() const;
    // Whether the page offers "Post update", which the empty feed's text points at.
    void setPostingOffered(bool offered);

private:
    void retranslate();
    void refresh();
    void showEmptyText();

    AppServices& m_appServices;
    QString m_projectId;
    QLabel* m_title;
    QLabel* m_empty;
    QVBoxLayout* m_cards;
    bool m_postingOffered = true;
};

} // namespace tavrik::ui
