/*
 * Builds the people page and keeps it in step with its controller. The controller's changed signal
 * leads to redraw, which asks for the current state and picks one page of the stack: spinner,
 * failure, empty state or list. Only the list state hands new rows to the model, from which the
 * delegate then paints. A language change goes through retranslate, which renews the texts and
 * ends in redraw. The constructor has to create every widget that retranslate touches before it
 * calls it.
 */
#include "features/people/people_screen.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/theme/app_colors.h"
#include "core/theme/themed_look.h"
#include "data/api/api_client.h"
#include "features/people/people_controller.h"
#include "features/people/people_shapes.h"
#include "features/people/people_view.h"
#include "features/people/person_avatar.h"
#include "features/shared/icons.h"
#include "features/shared/progress_circle.h"
#include "features/shared/refresh_button.h"
#include "features/shared/title_bar.h"
#include "features/task_editor/editor_providers.h"

#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

// Members are initialised in the order the class declares them, so m_model has to stay declared
// before m_body, whose list is given the model here. m_empty starts without a parent and gets one
// when it is added to the stack.
PeopleScreen::PeopleScreen(AppServices& appServices, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(new PeopleController(appServices.apiClientProvider.read(),
                                        EditorProviders::of(appServices).peopleProvider, this))
    , m_pictures(new AvatarPictures(appServices.apiClientProvider.read(), this))
    , m_model(new PeopleModel(this))
    , m_body(makeFetchedBody(QStringLiteral("people"), m_model, this))
    , m_empty(new QWidget)
{
    setObjectName(QStringLiteral("peopleScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TitleBar(appServices.localizationProvider.read(), this);
    bar->addExit(this, TitleBar::Exit::back);
    m_title = bar->addTitle();
    // The label stays empty until retranslate sets it. The callback returns the future of the
    // refresh, which completes with the new people list and does not wait for the company.
    m_refresh = new RefreshButton(
        QString(), [this] { return m_controller->refresh(); }, bar);
    bar->row()->addWidget(m_refresh);
    column->addWidget(bar);
    column->addWidget(m_body.pages, 1);

    m_empty->setObjectName(QStringLiteral("peopleEmpty"));
    auto* emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto* emptyIcon = new QLabel(m_empty);
    emptyIcon->setObjectName(QStringLiteral("peopleEmptyIcon"));
    emptyIcon->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon);
    auto* emptyText = new QLabel(m_empty);
    emptyText->setObjectName(QStringLiteral("peopleEmptyText"));
    emptyText->setTextFormat(Qt::PlainText);
    emptyText->setWordWrap(true);
    emptyText->setAlignment(Qt::AlignCenter);
    emptyText->setContentsMargins(32, 8, 32, 8);
    emptyColumn->addWidget(emptyText);
    emptyColumn->addStretch(1);
    // The icon's colour is baked into its pixmap, out of reach of a style sheet, so the pixmap is
    // made anew together with the sheet.
    setThemedStyleSheet(m_empty, [emptyIcon](const AppPalette& colors) {
        emptyIcon->setPixmap(
            shapePixmap(peopleShape::people, colors.neutral500, 48, emptyIcon->devicePixelRatioF()));
        return QStringLiteral("#peopleEmptyText { color: %1; font-size: 14px; }")
            .arg(colors.neutral500.name());
    });
    m_body.pages->addWidget(m_empty);

    m_body.list->setItemDelegate(new PeopleDelegate(*m_model, *m_pictures, m_body.list));
    m_body.list->setFocusPolicy(Qt::NoFocus);

    // A picture can arrive after its row was painted; repainting the viewport lets the delegate
    // ask for it again.
    connect(m_pictures, &AvatarPictures::arrived, m_body.list->viewport(), qOverload<>(&QWidget::update));
    connect(m_controller, &PeopleController::changed, this, &PeopleScreen::redraw);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this,
            &PeopleScreen::retranslate);
    // Comes last: it looks up the empty state's label among this widget's children, which works
    // only once m_empty is in the stack, and its redraw shows the state the controller already
    // has.
    retranslate();
}

QWidget* PeopleScreen::shownPage() const
{
    return m_body.pages->currentWidget();
}

void PeopleScreen::retranslate()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_title->setText(l10n.menuPeople());
    m_refresh->setLabel(l10n.homeRefresh());
    findChild<QLabel*>(QStringLiteral("peopleEmptyText"))->setText(l10n.peopleEmpty());
    const QString address =
        m_appServices.apiClientProvider.read().baseUrl().host() + QStringLiteral("/organisation/");
    // The members callback looks the language up at each call instead of keeping the local l10n
    // reference, which would be out of scope by then.
    m_model->setTexts({.company = l10n.peopleCompany(),
                       .managedOnWeb = l10n.peopleManagedOnWeb(address),
                       .noDepartment = l10n.peopleNoDepartment(),
                       .sharedWithMe = l10n.peopleSharedWithMe(),
                       .empty = l10n.peopleEmpty(),
                       .manager = l10n.roleManager(),
                       .members = [this](int count) {
                           return m_appServices.localizationProvider.read().l10n().peopleMembers(count);
                       }});
    redraw();
}

void PeopleScreen::redraw()
{
    // The first three states return early and leave the model's rows as they were; the rows are
    // replaced before the list page is shown.
    switch (m_controller->shown()) {
    case PeopleController::Shown::loading:
        m_body.showLoading();
        return;
    case PeopleController::Shown::error:
        m_body.showError(m_controller->error().value_or(QString()));
        return;
    case PeopleController::Shown::empty:
        m_body.pages->setCurrentWidget(m_empty);
        return;
    case PeopleController::Shown::list:
        break;
    }
    m_model->setRows(m_controller->rows());
    m_body.showList();
}

} // namespace tavrik::ui
