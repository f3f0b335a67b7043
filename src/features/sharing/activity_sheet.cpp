/*
 * Loads the activity of a shared list or project and shows it in a bottom sheet. The constructor
 * builds the parts with the spinner visible and the message and the list hidden, then sends the
 * request; its answer leads to show() or fail(), and both hide the spinner. After that either the
 * rows or one message is visible. showActivitySheet() puts the content in a BottomSheet, limits
 * its height and returns a future that finishes when the sheet closes.
 */
#include "features/sharing/activity_sheet.h"

#include "core/app_services.h"
#include "core/direction/text_direction.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/api/api_client.h"
#include "features/people/people_shapes.h"
#include "features/shared/bottom_sheet.h"
#include "features/shared/icons.h"
#include "features/shared/progress_circle.h"
#include "platform/continue_on.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr double maxHeightShare = 0.75;

// The icon stays at the top while the texts take the free width: who on one line, what on up to
// two.
QWidget* entryRow(const ActivityLine& entry, QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("activityRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    layout->setSpacing(12);
    auto* icon = new QLabel(row);
    // Drawn for the row's device pixel ratio, so the icon stays sharp on a dense screen.
    icon->setPixmap(
        shapePixmap(sharedActivityShape(entry.kind), AppColors::neutral700(), 18, row->devicePixelRatioF()));
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* who = new BidiText(entry.who, row);
    who->setObjectName(QStringLiteral("activityWho"));
    who->setMaxLines(1);
    texts->addWidget(who);
    auto* what = new BidiText(entry.what, row);
    what->setObjectName(QStringLiteral("activityWhat"));
    what->setMaxLines(2);
    // Given as a function of the palette, so the colour can be worked out again for another one.
    setThemedStyleSheet(what, [](const AppPalette& colors) {
        return QStringLiteral("color: %1; font-size: 12px;").arg(colors.neutral500.name());
    });
    texts->addWidget(what);
    layout->addLayout(texts, 1);
    return row;
}

} // namespace

const char* sharedActivityShape(ActivityKind kind)
{
    switch (kind) {
    case ActivityKind::deleted:
        return peopleShape::bin;
    case ActivityKind::changedTask:
        return peopleShape::checkCircle;
    case ActivityKind::changedNote:
        return peopleShape::lines;
    case ActivityKind::postedUpdate:
        return peopleShape::megaphone;
    case ActivityKind::changedList:
        return peopleShape::checklist;
    // Kinds without an outline of their own share the pencil.
    default:
        return peopleShape::pencil;
    }
}

ActivitySheet::ActivitySheet(AppServices& appServices, const QString& name,
                             const std::optional<QString>& listId, const std::optional<QString>& projectId,
                             QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_title(new BidiText(appServices.localizationProvider.read().l10n().activityTitle(name), this))
    , m_spinner(new ProgressCircle(24, this))
    , m_message(new QLabel(this))
    , m_rows(new QWidget)
{
    setObjectName(QStringLiteral("activitySheet"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(8);
    m_title->setObjectName(QStringLiteral("activityTitle"));
    m_title->setMaxLines(1);
    m_title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    m_title->setContentsMargins(16, 0, 16, 0);
    column->addWidget(m_title);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setObjectName(QStringLiteral("divider"));
    column->addWidget(divider);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_message->setObjectName(QStringLiteral("activityMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(16, 8, 16, 8);
    m_message->hide();
    column->addWidget(m_message);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The layout installs itself on m_rows, and show() reaches it through m_rows->layout().
    new QVBoxLayout(m_rows);
    m_rows->layout()->setContentsMargins(0, 0, 0, 0);
    m_rows->layout()->setSpacing(0);
    // m_rows was made without a parent; setWidget() hands it to the scroll area, which owns it
    // from here on.
    scroll->setWidget(m_rows);
    scroll->hide();
    column->addWidget(scroll, 1);
    // Without rows the texts stay at the top.
    column->addStretch(0);

    // Started last, when the widgets that show() and fail() touch all exist.
    continueOn(
        this, appServices.apiClientProvider.read().activity({.listId = listId, .projectId = projectId}),
        [this](const std::vector<Json>& entries) { show(entries); },
        [this](std::exception_ptr error) { fail(api::ApiClient::describe(error)); });
}

void ActivitySheet::show(const std::vector<Json>& entries)
{
    m_spinner->hide();
    const Localization& localization = m_appServices.localizationProvider.read();
    // An empty answer is no error: the message is in a neutral colour instead of red, and the list
    // stays hidden.
    if (entries.empty()) {
        m_message->setText(localization.l10n().panelNoActivity());
        m_message->setStyleSheet(QStringLiteral("color: %1;").arg(AppColors::neutral500().name()));
        m_message->show();
        return;
    }
    for (const Json& entry : entries)
        m_rows->layout()->addWidget(entryRow(
            describeActivity(entry, ActivityFeed::shared, localization.l10n(), localization.language()),
            m_rows));
    // Takes the spare height, so a few rows stay at the top instead of spreading out.
    qobject_cast<QVBoxLayout*>(m_rows->layout())->addStretch(1);
    // The direct parent of m_rows is the scroll area's viewport, and the parent of that is the
    // scroll area.
    auto* scroll = m_rows->parentWidget()->parentWidget();
    // The sheet follows its content: the list asks for the height of its rows.
    m_rows->adjustSize();
    // The limit comes from the maximum height that showActivitySheet() sets. In a window 800 high
    // that is 600, so the list asks for at most 520 and scrolls beyond it, while rows 300 high ask
    // for 300.
    scroll->setMinimumHeight(std::min(m_rows->sizeHint().height(), maximumHeight() - 80));
    scroll->show();
}

void ActivitySheet::fail(const QString& error)
{
    m_spinner->hide();
    m_message->setText(error);
    m_message->setStyleSheet(QStringLiteral("color: %1;").arg(errorRed.name()));
    m_message->show();
}

QFuture<void> showActivitySheet(QWidget* context, AppServices& appServices, const QString& name,
                                const std::optional<QString>& listId, const std::optional<QString>& projectId)
{
    // QPromise cannot be copied, so the lambda shares it and keeps it alive after this function
    // returns. If the sheet is destroyed without a closed signal, the last reference goes and the
    // future ends cancelled.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto* content = new ActivitySheet(appServices, name, listId, projectId);
    // The share is taken from the window's height at opening; a later resize does not change it.
    content->setMaximumHeight(int(context->window()->height() * maxHeightShare));
    auto* sheet = new BottomSheet(context, content);
    // Connected before open(), so no close can be missed.
    QObject::connect(sheet, &BottomSheet::closed, sheet, [promise] { promise->finish(); });
    sheet->open();
    return promise->future();
}

} // namespace tavrik::ui
