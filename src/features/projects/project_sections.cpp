/*
 * Builds the header card of a project's page and its sections for lists, notes or meetings, and
 * updates. A section creates its fixed widgets once, subscribes to its provider and to the
 * localization, then calls retranslate(), which sets the captions and ends in refresh(). refresh()
 * throws the old rows away and builds new ones from the provider's current value, so rows are not
 * patched in place. Changes go to the controller and show up only when the provider signals again.
 * The header subscribes to nothing and is filled by whoever calls show().
 */
#include "features/projects/project_sections.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/theme/app_colors.h"
#include "data/repository/write_access.h"
#include "features/lists/list_page_parts.h"
#include "features/media/media_play_button.h"
#include "features/meetings/meeting_format.h"
#include "features/project_tasks/project_format.h"
#include "features/project_tasks/project_icons.h"
#include "features/projects/project_screen_controller.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/icons.h"
#include "features/shared/master_detail.h"
#include "features/shared/prompt_text.h"
#include "features/shared/sheet_column.h"
#include "l10n/gen/app_localizations.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

// A row that runs its action when clicked anywhere outside its buttons.
class TappableRow final : public QWidget {
public:
    TappableRow(std::function<void()> onTap, QWidget* parent)
        : QWidget(parent)
        , m_onTap(std::move(onTap))
    {
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The widget that took the press also receives the release, even after the pointer has
        // been dragged away, so the rectangle test lets the user cancel a tap. Child buttons
        // accept their own clicks, which therefore do not reach the row.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// The button comes without a caption: the sections set it in retranslate(), so a language change
// needs no new button.
QToolButton* textButton(const char* shape, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(shapeIcon(shape, AppColors::current().accent, 16));
    button->setIconSize(QSize(16, 16));
    return button;
}

// Plain text is forced because QLabel otherwise guesses the format, and a name such as "<b>x</b>"
// would be drawn as markup instead of being shown as typed.
QLabel* plainLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* smallLabel(const QString& text, int pixelSize, QWidget* parent)
{
    QLabel* label = plainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
    label->setObjectName(QStringLiteral("secondaryText"));
    return label;
}

// The object name matters beyond looks: both rows() methods skip widgets called "divider", so
// renaming it here would make dividers count as rows.
QFrame* sectionDivider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    return line;
}

// takeAt() hands the layout item over to the caller, and deleting an item does not delete its
// widget, so both are deleted. The widgets go at once, not through deleteLater(), so a row pointer
// kept from before a refresh is invalid afterwards.
void clearRows(QVBoxLayout* rows)
{
    while (QLayoutItem* item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// The title takes the stretch, which pushes the buttons to the far end. The returned layout has no
// parent yet; the caller must add it to another layout, which then owns it.
QHBoxLayout* titleRow(QLabel* title, const QList<QWidget*>& buttons)
{
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(title, 1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return row;
}

// The line of a list's row, named after the list and led by its colour dot; the caller adds the rest.
QHBoxLayout* listLine(QWidget* row, const db::TaskList& list, const QMargins& margins, int spacing)
{
    // ProjectListsSection::rows() recognises a list's row by its having a name, so this must be
    // set for the row to be found.
    row->setObjectName(list.id);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(margins);
    line->setSpacing(spacing);
    auto* dot = new ListColorDot(12, row);
    dot->setColor(AppColors::fromHex(list.color));
    line->addWidget(dot);
    return line;
}

} // namespace

QLabel* sectionTitle(QWidget* parent)
{
    auto* title = new QLabel(parent);
    title->setTextFormat(Qt::PlainText);
    title->setObjectName(QStringLiteral("sectionCaption"));
    QFont font = title->font();
    font.setPixelSize(11);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
    title->setFont(font);
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, AppColors::neutral500());
    title->setPalette(palette);
    return title;
}

QFrame* sectionCard(QWidget* parent)
{
    auto* card = new QFrame(parent);
    card->setObjectName(QStringLiteral("card"));
    card->setFrameShape(QFrame::StyledPanel);
    return card;
}

QLabel* emptyLine(QWidget* parent)
{
    QLabel* label = smallLabel({}, 13, parent);
    label->setWordWrap(true);
    label->setContentsMargins(0, 8, 0, 8);
    return label;
}

// Lays out the card with empty labels; text, colours and visibility are settled by show(), which
// has to run before the card says anything about a project.
ProjectHeader::ProjectHeader(AppServices& appServices, QWidget* parent)
    : QFrame(parent)
    , m_appServices(appServices)
    , m_dot(new ListColorDot(10, this))
    , m_status(new QLabel(this))
    , m_progress(new QLabel(this))
    , m_description(new BidiText({}, this))
    , m_dates(new QLabel(this))
    , m_bar(new QProgressBar(this))
{
    setObjectName(QStringLiteral("card"));
    setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(m_dot);
    m_status->setTextFormat(Qt::PlainText);
    QFont status = m_status->font();
    status.setPixelSize(11);
    status.setWeight(QFont::DemiBold);
    m_status->setFont(status);
    top->addWidget(m_status);
    top->addStretch(1);
    m_progress->setTextFormat(Qt::PlainText);
    m_progress->setObjectName(QStringLiteral("secondaryText"));
    QFont small = m_progress->font();
    small.setPixelSize(11);
    m_progress->setFont(small);
    top->addWidget(m_progress);
    column->addLayout(top);
    m_description->setWordWrap(true);
    column->addWidget(m_description);
    m_dates->setTextFormat(Qt::PlainText);
    m_dates->setObjectName(QStringLiteral("secondaryText"));
    m_dates->setFont(small);
    column->addWidget(m_dates);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(5);
    // A range in thousandths lets the bar move in finer steps than whole percents; show() scales
    // its value to match, so the two numbers must change together.
    m_bar->setRange(0, 1000);
    column->addWidget(m_bar);
}

// Redraws the whole card from its arguments and keeps none of them. The wording is read from the
// localization during the call, so after a language change the owner has to call this again with
// the project and its counts.
void ProjectHeader::show(const db::Project& project, int done, int total)
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString language = m_appServices.localizationProvider.read().language();
    const QColor color = AppColors::fromHex(project.color);
    m_dot->setColor(color);
    const bool completed = project.status == u"completed";
    // The date appears only when the project is paused and has an end date. A pause without a date
    // gets the plain status label, and a date left on a project with another status is ignored.
    m_status->setText(
        project.status == u"paused" && project.pausedUntil
            ? l10n.projectPausedUntil(projectDate(*project.pausedUntil, DatePattern::yearMonthDay, language))
            : AppColors::projectStatusLabelL10n(l10n, project.status));
    QPalette palette = m_status->palette();
    palette.setColor(QPalette::WindowText, completed ? AppColors::accent700() : AppColors::neutral700());
    m_status->setPalette(palette);
    m_progress->setText(l10n.projectProgress(done, total));
    m_description->setText(project.description);
    m_description->setVisible(!project.description.isEmpty());
    // The start date is always there; the deadline is appended after a dot only when the project
    // has one.
    QString dates = l10n.projectStarted(projectDate(project.startDate, DatePattern::yearMonthDay, language));
    if (project.deadline)
        dates += QStringLiteral("  ·  ") +
                 l10n.projectDeadline(projectDate(*project.deadline, DatePattern::yearMonthDay, language));
    m_dates->setText(dates);
    m_bar->setVisible(total > 0);
    // Multiplying before the integer division keeps the fraction: 2 of 3 tasks gives 2000 / 3 =
    // 666, while dividing first would give 0. Without tasks the bar is hidden and the division by
    // zero avoided.
    m_bar->setValue(total > 0 ? done * 1000 / total : 0);
    // The style is rebuilt on each call because the filled part takes the project's colour, which
    // may differ from the last one shown.
    m_bar->setStyleSheet(QStringLiteral("QProgressBar{border:none;border-radius:4px;background:%1;}"
                                        "QProgressBar::chunk{border-radius:4px;background:%2;}")
                             .arg(AppColors::current().fill.name(), color.name()));
}

QString ProjectHeader::statusText() const
{
    return m_status->text();
}

QString ProjectHeader::progressText() const
{
    return m_progress->text();
}

QString ProjectHeader::datesText() const
{
    return m_dates->text();
}

// Asks whether the bar itself was hidden, which is what show() decides. isVisible() would also be
// false while the page around it is not on screen.
bool ProjectHeader::showsProgressBar() const
{
    return !m_bar->isHidden();
}

bool ProjectHeader::showsDescription() const
{
    return !m_description->isHidden();
}

ProjectListsSection::ProjectListsSection(AppServices& appServices, ProjectScreenController& controller,
                                         QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(controller)
    , m_projectId(controller.projectId())
{
    setObjectName(QStringLiteral("projectLists"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = sectionTitle(this);
    m_newList = textButton(R"(<path d="M12 5v14M5 12h14"/>)", this);
    m_newList->setObjectName(QStringLiteral("projectNewList"));
    connect(m_newList, &QToolButton::clicked, this, &ProjectListsSection::newList);
    m_link = textButton(projectIcons::link, this);
    m_link->setObjectName(QStringLiteral("projectLinkList"));
    connect(m_link, &QToolButton::clicked, this, &ProjectListsSection::linkList);
    column->addLayout(titleRow(m_title, {m_newList, m_link}));
    m_empty = emptyLine(this);
    column->addWidget(m_empty);
    m_card = sectionCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    connect(&appServices.projectListsProvider(m_projectId), &ProviderNotifier::changed, this,
            &ProjectListsSection::refresh);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ProjectListsSection::retranslate);
    // Has to come last: it writes to the title, buttons and empty line and then fills the rows
    // layout, so these must exist by now.
    retranslate();
}

void ProjectListsSection::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_title->setText(l10n.projectListsCaption());
    m_newList->setText(l10n.projectNewList());
    m_link->setText(l10n.projectLink());
    m_empty->setText(l10n.projectNoLists());
    // The rows carry translated text too, the counts and tooltips, so they are rebuilt in the new
    // language.
    refresh();
}

void ProjectListsSection::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    m_newList->setVisible(!readOnly);
    m_link->setVisible(!readOnly);
    // Hiding the two title buttons is not enough, because the star and unlink buttons inside the
    // rows also depend on the flag. The early return above spares this rebuild when nothing
    // changed.
    refresh();
}

// Returns the list rows in display order without the dividers: three lists make five layout items,
// row, divider, row, divider, row, of which three are returned. The pointers last only until the
// next refresh.
QList<QWidget*> ProjectListsSection::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* widget = m_rows->itemAt(i)->widget();
        if (widget && !widget->objectName().isEmpty() && widget->objectName() != u"divider")
            found.append(widget);
    }
    return found;
}

// Rebuilds the rows from the project's lists. It runs when the set of lists changes, when a task
// in one of them changes, on a new language and on a switch of read-only mode.
void ProjectListsSection::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const auto lists = valueOrEmpty(m_appServices.projectListsProvider(m_projectId));
    clearRows(m_rows);
    m_empty->setVisible(lists.empty());
    m_card->setVisible(!lists.empty());
    bool first = true;
    for (const db::TaskList& list : lists) {
        // This runs again on each refresh, so the unique connection is essential: without it the
        // second refresh would connect a second time, and one task change would then rebuild the
        // rows twice, adding still more connections. Qt can only detect such duplicates for member
        // function slots, so refresh must not be wrapped in a lambda here.
        auto& tasksProvider = m_appServices.tasksOfListProvider(list.id);
        // Counts follow the list's own tasks as they change.
        connect(&tasksProvider, &ProviderNotifier::changed, this, &ProjectListsSection::refresh,
                Qt::UniqueConnection);
        int open = 0;
        int done = 0;
        // The conditional picks which counter to increment: three tasks with one done end as open
        // 2 and done 1.
        for (const db::Task& task : valueOrEmpty(tasksProvider))
            ++(task.done ? done : open);
        if (!first)
            m_rows->addWidget(sectionDivider(m_card));
        first = false;
        // The tap comes long after the loop, so the closure gets its own copy of the id instead of
        // a reference to the loop's list.
        const QString listId = list.id;
        auto* row =
            new TappableRow([this, listId] { openDetail(this, QStringLiteral("list"), listId); }, m_card);
        QHBoxLayout* line = listLine(row, list, QMargins(14, 6, 6, 6), 10);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* name = new BidiText(list.name, row);
        name->setMaxLines(1);
        // Ignoring the width hint keeps a long name from widening the row and with it the page;
        // the name gets whatever space the buttons leave.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(name);
        texts->addWidget(smallLabel(l10n.projectListCounts(open, done), 11, row));
        line->addLayout(texts, 1);
        // An unset flag counts as not being the main list.
        const bool main = list.projectMain.value_or(false);
        // The star has three forms. On the main list it is filled and has no click action; on
        // another list a click makes that list the main one; in read-only mode the other lists
        // show an outline that cannot be clicked.
        auto* star = new QToolButton(row);
        star->setAutoRaise(true);
        star->setObjectName(main ? QStringLiteral("mainListStar") : QStringLiteral("makeMainList"));
        star->setIcon(shapeIcon(main ? projectIcons::starFilled : projectIcons::star,
                                main ? QColor(0xFF, 0xB3, 0x00) : AppColors::neutral500(), 20));
        star->setIconSize(QSize(20, 20));
        star->setToolTip(main ? l10n.projectMainList() : l10n.projectMakeMainList());
        if (!main && !m_readOnly) {
            // Goes through the same call as linking a new list, this time for a list already in
            // the project, with the main flag set.
            connect(star, &QToolButton::clicked, this, [this, list] { m_controller.linkList(list, true); });
        }
        // The main list's star stays enabled even when reading only, so it is not greyed out; it
        // does nothing when clicked because no handler was connected.
        star->setEnabled(main || !m_readOnly);
        line->addWidget(star);
        // Unlinking is left out altogether in read-only mode rather than shown disabled.
        if (!m_readOnly) {
            auto* unlink = new QToolButton(row);
            unlink->setAutoRaise(true);
            unlink->setObjectName(QStringLiteral("unlinkList"));
            unlink->setIcon(makeIcon(Icon::linkOff, AppColors::neutral500(), 18));
            unlink->setToolTip(l10n.projectUnlinkList());
            connect(unlink, &QToolButton::clicked, this, [this, list] { m_controller.unlinkList(list); });
            line->addWidget(unlink);
        }
        m_rows->addWidget(row);
    }
}

// Whether the project is still empty is checked at the moment of the tap, not when the sheet
// opened. With no lists the tapped one is linked with main true; with one or more already there it
// is linked with false and the main list stays as it is.
void ProjectListsSection::linkAsFirst(const db::TaskList& list)
{
    // The first list linked to a project becomes its main list.
    const bool first = valueOrEmpty(m_appServices.projectListsProvider(m_projectId)).empty();
    m_controller.linkList(list, first);
}

void ProjectListsSection::newList()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // The answer arrives after this method has returned, so the continuation holds a guarded
    // pointer and checks it before using the section.
    QPointer<ProjectListsSection> self(this);
    promptText(this, l10n, l10n.projectListNameHint(), l10n.projectNewListFor(m_projectName), l10n.create())
        .then(this, [self](const std::optional<QString>& name) {
            // A missing name and an empty one both end here without creating a list.
            if (!self || !name || name->isEmpty())
                return;
            // The project id goes along with the creation, so no separate linkList() call follows.
            // The new row appears once the provider reports the list.
            self->m_controller.createList(*name);
        });
}

void ProjectListsSection::linkList()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // Collects the lists that belong to no project. The selection is made once, when the sheet is
    // opened; lists that change while it is open do not alter its rows.
    std::vector<db::TaskList> free;
    for (const db::TaskList& list : valueOrEmpty(m_appServices.otherListsProvider)) {
        // A list shared to view only is not the user's to link.
        if (!list.projectId && !repo::isViewOnlyRole(list.sharedRole))
            free.push_back(list);
    }
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("linkListSheet"));
    QVBoxLayout* column = titledSheetColumn(content, l10n.projectLinkExisting());
    // The sheet is created before the rows because each row's closure needs the pointer to close
    // it.
    auto* sheet = new BottomSheet(this, content);
    // With nothing to offer, the sheet still opens and says so; the loop below then adds no rows.
    if (free.empty()) {
        QLabel* none = smallLabel(l10n.projectAllListsLinked(), 13, content);
        none->setContentsMargins(16, 16, 16, 16);
        column->addWidget(none);
    }
    QPointer<ProjectListsSection> self(this);
    for (const db::TaskList& list : free) {
        auto* row = new TappableRow(
            [self, sheet, list] {
                // The sheet is closed before linking, and the section is checked separately
                // because the tap happens after linkList() has returned.
                sheet->closeSheet();
                if (self)
                    self->linkAsFirst(list);
            },
            content);
        QHBoxLayout* line = listLine(row, list, QMargins(16, 10, 16, 10), 12);
        auto* name = new BidiText(list.name, row);
        name->setMaxLines(1);
        line->addWidget(name, 1);
        column->addWidget(row);
    }
    sheet->open();
}

// One class serves two sections. The meetings flag is set here and from then on selects the object
// names, provider, captions, icon, second line and the kind of item that create() makes.
ProjectNotesSection::ProjectNotesSection(AppServices& appServices, ProjectScreenController& controller,
                                         bool meetings, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(controller)
    , m_projectId(controller.projectId())
    , m_meetings(meetings)
{
    setObjectName(meetings ? QStringLiteral("projectMeetings") : QStringLiteral("projectNotes"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = sectionTitle(this);
    m_new = textButton(R"(<path d="M12 5v14M5 12h14"/>)", this);
    m_new->setObjectName(meetings ? QStringLiteral("projectNewMeeting") : QStringLiteral("projectNewNote"));
    connect(m_new, &QToolButton::clicked, this, &ProjectNotesSection::create);
    column->addLayout(titleRow(m_title, {m_new}));
    m_empty = emptyLine(this);
    column->addWidget(m_empty);
    m_card = sectionCard(this);
    m_rows = new QVBoxLayout(m_card);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    column->addWidget(m_card);
    // refresh() makes the same choice again when it reads the data. The two must agree, or the
    // section would listen to one provider and draw from the other.
    auto& source = meetings ? appServices.projectMeetingsProvider(m_projectId)
                            : appServices.projectNotesProvider(m_projectId);
    connect(&source, &ProviderNotifier::changed, this, &ProjectNotesSection::refresh);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ProjectNotesSection::retranslate);
    retranslate();
}

void ProjectNotesSection::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_title->setText(m_meetings ? l10n.projectMeetingsCaption() : l10n.projectNotesCaption());
    m_new->setText(m_meetings ? l10n.projectNewMeeting() : l10n.projectNewNote());
    m_empty->setText(m_meetings ? l10n.projectNoMeetings() : l10n.projectNoNotes());
    refresh();
}

// No refresh is needed, unlike in the lists section: these rows only open their item and hold no
// control that writes.
void ProjectNotesSection::setReadOnly(bool readOnly)
{
    m_new->setVisible(!readOnly);
}

QList<QWidget*> ProjectNotesSection::rows() const
{
    QList<QWidget*> found;
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget* widget = m_rows->itemAt(i)->widget();
        // Only dividers have to be left out, since refresh() names each row after its note.
        if (widget && widget->objectName() != u"divider")
            found.append(widget);
    }
    return found;
}

void ProjectNotesSection::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString language = m_appServices.localizationProvider.read().language();
    auto& source = m_meetings ? m_appServices.projectMeetingsProvider(m_projectId)
                              : m_appServices.projectNotesProvider(m_projectId);
    const auto notes = valueOrEmpty(source);
    clearRows(m_rows);
    m_empty->setVisible(notes.empty());
    m_card->setVisible(!notes.empty());
    bool first = true;
    for (const db::Note& note : notes) {
        if (!first)
            m_rows->addWidget(sectionDivider(m_card));
        first = false;
        // This word tells openDetail() which kind of page to open for the id; create() uses the
        // same pair.
        const QString kind = m_meetings ? QStringLiteral("meeting") : QStringLiteral("note");
        const QString noteId = note.id;
        auto* row = new TappableRow([this, kind, noteId] { openDetail(this, kind, noteId); }, m_card);
        row->setObjectName(note.id);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 6, 14, 6);
        line->setSpacing(10);
        auto* icon = new QLabel(row);
        // The meeting test comes first, so a pinned meeting still gets the camera; the pin shows
        // only among notes.
        const char* shape = m_meetings    ? projectIcons::videocam
                            : note.pinned ? projectIcons::pin
                                          : projectIcons::note;
        icon->setPixmap(shapePixmap(shape, AppColors::fromHex(note.color), 18, devicePixelRatioF()));
        line->addWidget(icon);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(0);
        auto* title = new BidiText(note.title, row);
        title->setMaxLines(1);
        title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        texts->addWidget(title);
        // The second line differs by section: a meeting shows when it takes place and, if
        // formatDuration() returns one, its length; a note shows its text.
        QString second;
        if (m_meetings) {
            second = meetingWhen(l10n, language, note);
            if (const std::optional<QString> duration = formatDuration(l10n, note.durationS))
                second += QStringLiteral(" · ") + *duration;
        } else {
            // Line breaks become spaces so that the single line can show more than the first
            // paragraph: "Milk\nEggs" reads "Milk Eggs". The copy is needed because replace()
            // works in place and the note is const.
            second = QString(note.body).replace(QLatin1Char('\n'), QLatin1Char(' '));
        }
        // An empty note gets no second label at all, so its row shows the title alone.
        if (!second.isEmpty()) {
            auto* below = new BidiText(second, row);
            below->setMaxLines(1);
            below->setObjectName(QStringLiteral("secondaryText"));
            below->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            texts->addWidget(below);
        }
        line->addLayout(texts, 1);
        m_rows->addWidget(row);
    }
}

// Creates the item without asking for a name, titled after the project, and then opens it for
// editing or reading in its own page.
void ProjectNotesSection::create()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString title =
        m_meetings ? l10n.projectMeetingTitle(m_projectName) : l10n.projectNoteTitle(m_projectName);
    const QString kind = m_meetings ? QStringLiteral("meeting") : QStringLiteral("note");
    QPointer<ProjectNotesSection> self(this);
    // The page can only be opened from the continuation, because the id comes with the created
    // note. If the future ends in an exception, Qt skips this continuation and nothing opens.
    m_controller.createNote(title, m_meetings).then(this, [self, kind](const db::Note& note) {
        if (self)
            openDetail(self, kind, note.id);
    });
}

// Takes the project id instead of a controller because this section only reads; it offers no
// control that changes an update.
ProjectUpdatesSection::ProjectUpdatesSection(AppServices& appServices, const QString& projectId,
                                             QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_projectId(projectId)
{
    setObjectName(QStringLiteral("projectUpdates"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_title = sectionTitle(this);
    column->addWidget(m_title);
    m_empty = emptyLine(this);
    column->addWidget(m_empty);
    // There is no shared card around the feed: each update brings its own, so this is a bare
    // layout whose spacing separates them.
    m_cards = new QVBoxLayout;
    m_cards->setSpacing(8);
    column->addLayout(m_cards);
    connect(&appServices.projectUpdatesProvider(projectId), &ProviderNotifier::changed, this,
            &ProjectUpdatesSection::refresh);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &ProjectUpdatesSection::retranslate);
    retranslate();
}

void ProjectUpdatesSection::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_title->setText(l10n.projectUpdatesCaption());
    // Set apart from refresh() so that setPostingOffered() can change the wording without
    // rebuilding the cards.
    showEmptyText();
    refresh();
}

void ProjectUpdatesSection::setPostingOffered(bool offered)
{
    if (offered == m_postingOffered)
        return;
    m_postingOffered = offered;
    showEmptyText();
}

void ProjectUpdatesSection::showEmptyText()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    // Two wordings for the same empty feed, depending on whether the page currently offers to post
    // an update.
    m_empty->setText(m_postingOffered ? l10n.projectNoUpdates() : l10n.reviewNoProjectUpdates());
}

int ProjectUpdatesSection::cardCount() const
{
    // Counting layout items is enough because refresh() puts nothing but cards in here; adding
    // dividers would break the count.
    return m_cards->count();
}

void ProjectUpdatesSection::refresh()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    const QString language = m_appServices.localizationProvider.read().language();
    const auto updates = valueOrEmpty(m_appServices.projectUpdatesProvider(m_projectId));
    // Works for cards as it does for rows, since this layout too holds widgets directly.
    clearRows(m_cards);
    m_empty->setVisible(updates.empty());
    for (const db::ProjectUpdate& update : updates) {
        QFrame* card = sectionCard(this);
        card->setObjectName(QStringLiteral("updateCard"));
        auto* column = new QVBoxLayout(card);
        column->setContentsMargins(14, 10, 14, 12);
        column->setSpacing(4);
        auto* top = new QHBoxLayout;
        top->setSpacing(6);
        // An update without an author, or with an empty author name, starts with its date and gets
        // neither avatar nor name.
        if (update.authorName && !update.authorName->isEmpty()) {
            QLabel* avatar = plainLabel(update.authorName->left(1).toUpper(), card);
            // The fixed square of 18 and the corner radius of 9 below belong together: half the
            // side makes it a circle.
            avatar->setFixedSize(18, 18);
            avatar->setAlignment(Qt::AlignCenter);
            avatar->setStyleSheet(QStringLiteral("border-radius:9px;background:%1;color:%2;font-size:9px;"
                                                 "font-weight:800;")
                                      .arg(AppColors::accent100().name(), AppColors::accent700().name()));
            top->addWidget(avatar);
            QLabel* by = smallLabel(l10n.projectUpdateBy(*update.authorName), 11, card);
            top->addWidget(by);
            top->addSpacing(2);
        }
        top->addWidget(smallLabel(projectDate(update.createdAt, DatePattern::weekdayMonthDay, language) +
                                      QStringLiteral(" · ") + projectTime(update.createdAt, language),
                                  11, card));
        top->addStretch(1);
        // Updates with a media id get a play button and the voice label after the stretch, at the
        // far end of the top line. The written body is still shown below.
        if (update.mediaId) {
            top->addWidget(new MediaPlayButton(m_appServices, *update.mediaId, 20, update.body, card));
            top->addWidget(smallLabel(l10n.projectVoice(), 11, card));
        }
        column->addLayout(top);
        auto* body = new BidiText(update.body, card);
        // The text wraps and is shown without a line limit, unlike the one-line texts in the list
        // and note rows.
        body->setWordWrap(true);
        column->addWidget(body);
        m_cards->addWidget(card);
    }
}

} // namespace tavrik::ui
