#pragma once

#include <QDate>
#include <QDialog>
#include <QFuture>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// Asks for a new project's name, description, deadline and whether it has started; "Create" closes
// it with a positive answer.
class NewProjectDialog final : public QDialog {
    Q_OBJECT
public:
    using PickDate = std::function<QFuture<std::optional<QDate>>(const QDate& initial, const QDate& first,
                                                                 const QDate& last)>;
    NewProjectDialog(const AppLocalizations& l10n, const QString& language, const QDate& today,
                     PickDate pickDate, QWidget* parent);

    QLineEdit* nameField() const { return m_name; }
    QPlainTextEdit* descriptionField() const { return m_description; }
    QLabel* deadlineLabel() const { return m_deadlineLabel; }
    QPushButton* pickButton() const { return m_pick; }
    QCheckBox* notStartedBox() const { return m_notStarted; }
    QPushButton* createButton() const { return m_create; }
    QToolButton* closeButton() const { return m_close; }
    const std::optional<QDate>& deadline() const { return m_deadline; }

private:
    void pickDeadline();
    void showDeadline();

    const AppLocalizations& m_l10n;
    QString m_language;
    QDate m_today;
    PickDate m_pickDate;
    QLineEdit* m_name;
    QPlainTextEdit* m_description;
    QLabel* m_deadlineLabel;
    QPushButton* m_pick;
    QCheckBox* m_notStarted;
    QPushButton* m_create;
    QToolButton* m_close;
    std::optional<QDate> m_deadline;
};

// Opens the dialog over context; on "Create" with a name, writes the project and opens it while context
// is still shown. Completes when that is done, or at once after any other close.
QFuture<void> createProjectDialog(QWidget* context, AppServices& appServices);
// The dialog opened by the last createProjectDialog, while it is open; for tests.
NewProjectDialog* openNewProjectDialog();

} // namespace tavrik::ui
