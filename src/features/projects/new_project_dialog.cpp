/*
 * Builds the new-project form and turns an accepted form into a stored project.
 * createProjectDialog supplies the date picker as a callback, opens the form without blocking and
 * returns a future. When the form closes, its finished handler reads the fields, starts the write,
 * opens the new project if the calling widget still exists, and completes the future. A rejected
 * form or a blank name completes it without a write.
 */
#include "features/projects/new_project_dialog.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "data/repository/repository.h"
#include "features/project_tasks/project_format.h"
#include "features/project_tasks/tick_box.h"
#include "features/shared/date_picker.h"
#include "features/shared/dialog_title_row.h"
#include "features/shared/master_detail.h"
#include "l10n/gen/app_localizations.h"
#include "l10n/formatting_locale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPromise>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// Days counted from today: the picker first suggests today + 14, so 1 March suggests 15 March, and
// accepts dates up to today + 1825.
constexpr int deadlineDefaultDays = 14;
constexpr int deadlineLastDays = 1825;

// The QPointer turns null by itself when the dialog is deleted, so no close handler has to reset
// it. A later dialog replaces the earlier one here.
QPointer<NewProjectDialog>& shownNewProjectDialog()
{
    static QPointer<NewProjectDialog> shown;
    return shown;
}

} // namespace

// Keeps l10n by reference, so it must outlive the dialog. pickDate must hold a callable, since
// pickDeadline calls it unchecked.
NewProjectDialog::NewProjectDialog(const AppLocalizations& l10n, const QString& language, const QDate& today,
                                   PickDate pickDate, QWidget* parent)
    : QDialog(parent)
    , m_l10n(l10n)
    , m_language(language)
    , m_today(today)
    , m_pickDate(std::move(pickDate))
    , m_name(new QLineEdit(this))
    , m_description(new QPlainTextEdit(this))
    , m_deadlineLabel(new QLabel(this))
    , m_pick(new QPushButton(l10n.newProjectPick(), this))
    , m_notStarted(new TickBox(l10n.newProjectNotStarted(), this))
    , m_create(new QPushButton(l10n.create(), this))
{
    setObjectName(QStringLiteral("newProjectDialog"));
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    const DialogTitleRow title = makeDialogTitleRow(this);
    title.title->setText(l10n.newProjectTitle());
    title.close->setToolTip(l10n.close());
    m_close = title.close;
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    column->addLayout(title.layout);

    m_name->setPlaceholderText(l10n.projectNameHint());
    new AutoDirection(m_name);
    column->addWidget(m_name);
    m_description->setPlaceholderText(l10n.projectDescriptionHint());
    // Room for three text lines plus 14 for the frame and margins: a line spacing of 17 gives 65.
    m_description->setFixedHeight(QFontMetrics(font()).lineSpacing() * 3 + 14);
    new AutoDirection(m_description);
    column->addWidget(m_description);

    auto* deadlineRow = new QHBoxLayout;
    m_deadlineLabel->setTextFormat(Qt::PlainText);
    deadlineRow->addWidget(m_deadlineLabel, 1);
    m_pick->setFlat(true);
    connect(m_pick, &QPushButton::clicked, this, &NewProjectDialog::pickDeadline);
    deadlineRow->addWidget(m_pick);
    column->addLayout(deadlineRow);

    column->addWidget(m_notStarted);
    auto* note = new QLabel(l10n.newProjectNotStartedNote(), this);
    note->setObjectName(QStringLiteral("secondaryText"));
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    column->addWidget(note);

    m_create->setObjectName(QStringLiteral("filledButton"));
    m_create->setDefault(true);
    connect(m_create, &QPushButton::clicked, this, &QDialog::accept);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    actions->addWidget(m_create);
    column->addLayout(actions);
    // No deadline is set yet, so this fills the label with the "no deadline" text.
    showDeadline();
    m_name->setFocus();
}

void NewProjectDialog::showDeadline()
{
    m_deadlineLabel->setText(m_deadline
                                 ? m_l10n.projectDeadline(projectDate(QDateTime(*m_deadline, QTime(0, 0)),
                                                                      DatePattern::yearMonthDay, m_language))
                                 : m_l10n.newProjectNoDeadline());
}

void NewProjectDialog::pickDeadline()
{
    // Reopening the picker starts from the deadline already chosen; the default applies only
    // before the first choice.
    const QDate initial = m_deadline.value_or(m_today.addDays(deadlineDefaultDays));
    QPointer<NewProjectDialog> self(this);
    m_pickDate(initial, m_today, m_today.addDays(deadlineLastDays))
        .then(this, [self](const std::optional<QDate>& picked) {
            // An empty result means no date was picked, and the earlier deadline stays.
            if (!self || !picked)
                return;
            self->m_deadline = picked;
            self->showDeadline();
        });
}

NewProjectDialog* openNewProjectDialog()
{
    return shownNewProjectDialog();
}

QFuture<void> createProjectDialog(QWidget* context, AppServices& appServices)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    const AppLocalizations& l10n = appServices.localizationProvider.read().l10n();
    const QString language = appServices.localizationProvider.read().language();
    // Converted to local time before the date is taken, so the day is the user's own: 23:30 UTC is
    // already tomorrow at UTC+2.
    const QDate today = appServices.clock().now().toLocalTime().date();
    QPointer<QWidget> caller(context);
    auto pick = [caller, &l10n, language](const QDate& initial, const QDate& first, const QDate& last) {
        return pickDate(caller, l10n, initial, first, last, formattingLocale(language));
    };
    auto* dialog = new NewProjectDialog(l10n, language, today, pick, context ? context->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    shownNewProjectDialog() = dialog;
    AppServices* container = &appServices;
    // The dialog deletes itself after closing, but its fields still exist while this handler runs.
    // They are copied into values here because the write may outlast the dialog.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, promise, caller, container](int result) {
        const QString name = dialog->nameField()->text().trimmed();
        if (result != QDialog::Accepted || name.isEmpty()) {
            promise->finish();
            return;
        }
        // A deadline is stored as local midnight at the start of the chosen day.
        const std::optional<QDateTime> deadline =
            dialog->deadline() ? std::optional(QDateTime(*dialog->deadline(), QTime(0, 0))) : std::nullopt;
        const QString description = dialog->descriptionField()->toPlainText().trimmed();
        const bool notStarted = dialog->notStartedBox()->isChecked();
        // The failure handler sits before the last step on purpose: it turns a std::exception into
        // a normal completion, so the promise is finished after a failed write too. Without it the
        // exception would skip that step.
        container
            ->write([name, deadline, description, notStarted](repo::Repository& r) {
                return r.createProject(name, deadline, description, notStarted);
            })
            .then(container,
                  [caller](const db::Project& project) {
                      // The page may have been closed during the write; the project is then stored
                      // but not opened.
                      if (caller)
                          openDetail(caller, QStringLiteral("project"), project.id);
                  })
            .onFailed(container, [](const std::exception&) {})
            .then(container, [promise] { promise->finish(); });
    });
    dialog->open();
    return promise->future();
}

} // namespace tavrik::ui
