/*
 * Paints the user's round picture and runs the side panel that holds it. The drawer covers its
 * parent, dims it and keeps the panel at the leading edge. Changes of the profile or the active
 * space go to refresh, which fills the widgets, then calls retext for words and colours and
 * loadAvatar for the picture; language and theme changes need retext alone. An upload or removal
 * goes through the API client and, on success, invalidates the profile instead of changing the
 * avatar directly. Callbacks that may come late hold a QPointer and check it first.
 */
#include "features/drawer/app_drawer.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "core/links/open_link.h"
#include "core/routing/router.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_changes.h"
#include "core/theme/tinted_icon.h"
#include "data/api/api_client.h"
#include "data/domain/settings_actions.h"
#include "features/drawer/my_department.h"
#include "features/lifecycle/sign_out.h"
#include "features/shared/button_text.h"
#include "features/shared/choice_sheet.h"
#include "features/shared/cover_image.h"
#include "features/shared/shell_icon_button.h"
#include "features/updates/app_version_label.h"
#include "platform/continue_on.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace tavrik::ui {

namespace {

constexpr int avatarRadius = 44;
constexpr int drawerBadgeSize = 28;

QFrame* divider(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

// The colours are written into the text by name, so the style has to be built again after a
// palette change.
QString spaceButtonStyle()
{
    const AppPalette& c = AppColors::current();
    return QStringLiteral(
               "QToolButton { border: 1px solid %1; padding: 7px 10px; font-weight: 600; color: %2;"
               " background: transparent; }"
               "QToolButton:checked { background: %3; color: %4; border-color: %5; }")
        .arg(c.neutral400.name(), c.text.name(), c.accent100.name(), c.accent700.name(), c.accent.name());
}

} // namespace

AvatarView::AvatarView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("drawerAvatar"));
    setFixedSize(2 * avatarRadius, 2 * avatarRadius);
    setCursor(Qt::PointingHandCursor);
}

void AvatarView::setInitial(const QString& initial)
{
    m_initial = initial;
    update();
}

void AvatarView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

// Paints in layers: the disc, the initial, the picture over both if there is one, and the badge
// last so that nothing covers it.
void AvatarView::paintEvent(QPaintEvent*)
{
    const AppPalette& c = AppColors::current();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 2 * avatarRadius, 2 * avatarRadius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(c.accent100);
    painter.drawEllipse(circle);
    QFont font = this->font();
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(c.accent700);
    painter.drawText(circle, Qt::AlignCenter, m_initial);
    if (!m_image.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.save();
        // The clip cuts the picture to the disc. It must be undone by restore before the badge is
        // drawn, because the badge reaches beyond the circle near the corner and would be cut too.
        painter.setClipPath(clip);
        // The size handed over is in device pixels: at a ratio of 1.5 the 88 logical pixels become
        // 132, which keeps the picture sharp on a scaled screen.
        painter.drawImage(circle, coverImage(m_image, (circle.size() * devicePixelRatioF()).toSize()));
        painter.restore();
    }
    // QRectF::right() is x plus width, so the badge starts at 88 - 28 = 60 both ways and ends
    // exactly at the widget's edges.
    const QRectF badge(circle.right() - drawerBadgeSize, circle.bottom() - drawerBadgeSize, drawerBadgeSize,
                       drawerBadgeSize);
    painter.setPen(QPen(c.divider, 1));
    painter.setBrush(c.surface);
    painter.drawEllipse(badge);
    const int icon = 16;
    painter.drawPixmap(
        QPointF(badge.center().x() - icon / 2.0, badge.center().y() - icon / 2.0),
        tintedIcon(QStringLiteral(":/assets/icons/camera.svg"), c.neutral700, icon, devicePixelRatioF()));
}

void AvatarView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even when the pointer has left it; the
    // check lets a user drag off the picture to cancel.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

// Builds the panel once and then connects the sources that update it. Members are initialised in
// the order of their declaration, so m_panel and m_organisationRow must stay declared before the
// widgets created as their children.
AppDrawer::AppDrawer(AppServices& appServices, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_panel(new QWidget(this))
    , m_avatar(new AvatarView(m_panel))
    , m_name(new QLabel(m_panel))
    , m_email(new QLabel(m_panel))
    , m_organisationRow(new QWidget(m_panel))
    , m_organisationIcon(new QLabel(m_organisationRow))
    , m_organisation(new QLabel(m_organisationRow))
    , m_work(new QToolButton(m_panel))
    , m_personal(new QToolButton(m_panel))
    , m_error(new QLabel(m_panel))
{
    setObjectName(QStringLiteral("appDrawer"));
    // Qt shows children together with their parent unless they were hidden explicitly, so without
    // this the drawer would appear open with the main screen.
    hide();
    m_panel->setObjectName(QStringLiteral("drawerPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setFocusPolicy(Qt::StrongFocus);
    m_panel->installEventFilter(this);

    auto* column = new QVBoxLayout(m_panel);
    column->setContentsMargins(0, 24, 0, 12);
    column->setSpacing(0);
    auto* head = new QVBoxLayout;
    head->setContentsMargins(20, 0, 20, 0);
    head->setSpacing(4);
    head->addWidget(m_avatar, 0, Qt::AlignHCenter);
    head->addSpacing(8);
    for (QLabel* label : {m_name, m_email, m_organisation, m_error}) {
        // A label guesses the format by default; plain text shows any markup in a name or an error
        // message literally.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_name->setObjectName(QStringLiteral("drawerName"));
    m_email->setObjectName(QStringLiteral("drawerEmail"));
    m_organisation->setObjectName(QStringLiteral("drawerOrganisation"));
    m_error->setObjectName(QStringLiteral("drawerError"));
    m_name->setAlignment(Qt::AlignHCenter);
    m_email->setAlignment(Qt::AlignHCenter);
    head->addWidget(m_name);
    head->addWidget(m_email);
    auto* organisation = new QHBoxLayout(m_organisationRow);
    organisation->setContentsMargins(0, 4, 0, 0);
    organisation->setSpacing(6);
    organisation->addStretch();
    organisation->addWidget(m_organisationIcon);
    organisation->addWidget(m_organisation);
    organisation->addStretch();
    head->addWidget(m_organisationRow);
    head->addSpacing(14);

    auto* spaces = new QHBoxLayout;
    spaces->setSpacing(0);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (auto [button, name, icon, value] :
         {std::tuple{m_work, "spaceWork", ":/assets/icons/briefcase.svg", "work"},
          std::tuple{m_personal, "spacePersonal", ":/assets/icons/home.svg", "personal"}}) {
        button->setObjectName(QString::fromLatin1(name));
        button->setCheckable(true);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The path stays on the button so that retext can tint the icon again whenever the palette
        // changes.
        button->setProperty("iconPath", QString::fromLatin1(icon));
        group->addButton(button);
        spaces->addWidget(button);
        const QString space = QString::fromLatin1(value);
        connect(button, &QToolButton::clicked, this, [this, space] {
            // A click on the button already checked emits clicked too; the comparison keeps it
            // from setting the same space again.
            if (m_appServices.settings.activeSpace() != space)
                domain::setActiveSpace(m_appServices.settingsRef(), space);
        });
    }
    head->addLayout(spaces);
    head->addSpacing(12);
    column->addLayout(head);
    column->addWidget(divider(m_panel));
    column->addSpacing(6);

    // Returns the slot to connect rather than changing the route itself. The slot keeps the bare
    // pointer, so the route must be a string literal or something else that lives as long as the
    // button.
    const auto push = [this](const char* route) {
        return [this, route] {
            closeDrawer();
            m_appServices.routerProvider.read().push(QString::fromLatin1(route));
        };
    };
    m_review = entry(QStringLiteral("drawerReview"), QStringLiteral(":/assets/icons/review.svg"));
    connect(m_review, &QPushButton::clicked, this, push("/review"));
    m_people = entry(QStringLiteral("drawerPeople"), QStringLiteral(":/assets/icons/people.svg"));
    connect(m_people, &QPushButton::clicked, this, push("/people"));
    m_myDepartment =
        entry(QStringLiteral("drawerMyDepartment"), QStringLiteral(":/assets/icons/department.svg"));
    connect(m_myDepartment, &QPushButton::clicked, this, [this] {
        // The drawer is hidden by the time the department opens, so its parent serves as the
        // anchor. The callback may run much later; it captures the guarded parent and the services
        // but not the drawer.
        QPointer<QWidget> anchor = parentWidget();
        closeDrawer();
        // The profile names the department; a click before it has arrived waits for it.
        AppServices* appServices = &m_appServices;
        appServices->profileProvider.whenReady(
            appServices, [anchor, appServices](const AsyncValue<Json>& profile) {
                if (anchor)
                    openMyDepartment(anchor, *appServices, profile.data.value_or(Json::object()));
            });
    });
    m_archive = entry(QStringLiteral("drawerArchive"), QStringLiteral(":/assets/icons/archive.svg"));
    connect(m_archive, &QPushButton::clicked, this, push("/archive"));
    m_settings = entry(QStringLiteral("drawerSettings"), QStringLiteral(":/assets/icons/settings.svg"));
    connect(m_settings, &QPushButton::clicked, this, push("/settings"));
    for (QPushButton* button : {m_review, m_people, m_myDepartment, m_archive, m_settings})
        column->addWidget(button);
    column->addStretch(1);
    column->addWidget(m_error);
    column->addWidget(divider(m_panel));
    column->addSpacing(6);
    m_signOut = entry(QStringLiteral("drawerSignOut"), QStringLiteral(":/assets/icons/logout.svg"));
    connect(m_signOut, &QPushButton::clicked, this, [this] {
        closeDrawer();
        signOutAsking(this, m_appServices);
    });
    column->addWidget(m_signOut);
    column->addSpacing(6);
    column->addWidget(new AppVersionLabel(appServices.localizationProvider.read(), {}, m_panel));
    m_error->hide();

    // The entry buttons have no initialisers and get their values only while the panel is built
    // above. Since retext and refresh use all of them, neither may be called or connected earlier.
    connect(m_avatar, &AvatarView::clicked, this, &AppDrawer::openPictureSheet);
    connect(&appServices.profileProvider, &ProviderNotifier::changed, this, &AppDrawer::refresh);
    connect(&appServices.settings, &domain::Settings::activeSpaceChanged, this, &AppDrawer::refresh);
    connect(&appServices.localizationProvider.read(), &Localization::changed, this, &AppDrawer::retext);
    connect(&ThemeChanges::instance(), &ThemeChanges::changed, this, &AppDrawer::retext);
    retext();
    refresh();
}

// Makes a panel button without text or icon; retext supplies both, the icon from iconPath. The
// drawerEntry property is what the panel's style sheet selects by. The caller adds the button to
// the layout.
QPushButton* AppDrawer::entry(const QString& objectName, const QString& iconPath)
{
    auto* button = new QPushButton(m_panel);
    button->setObjectName(objectName);
    button->setProperty("drawerEntry", true);
    button->setProperty("iconPath", iconPath);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setIconSize(QSize(22, 22));
    return button;
}

// Sets what depends on the language or the palette and leaves the profile's texts alone. It reads
// the checked state of the space buttons, so refresh has to set that state before calling it.
void AppDrawer::retext()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    m_work->setText(buttonText(l10n.spaceWork()));
    m_personal->setText(buttonText(l10n.spacePersonal()));
    m_review->setText(buttonText(l10n.menuReview()));
    m_people->setText(buttonText(l10n.menuPeople()));
    m_myDepartment->setText(buttonText(l10n.menuMyDepartment()));
    m_archive->setText(buttonText(l10n.menuArchive()));
    m_settings->setText(buttonText(l10n.menuSettings()));
    m_signOut->setText(buttonText(l10n.menuSignOut()));
    // Colours follow the palette each time the drawer is shown, its language or the theme changes.
    const AppPalette& c = AppColors::current();
    const qreal ratio = devicePixelRatioF();
    // The selector with the object name keeps the background on the panel; a bare rule for QWidget
    // would reach its children as well.
    m_panel->setStyleSheet(
        QStringLiteral(
            "QWidget#drawerPanel { background: %1; }"
            "QPushButton[drawerEntry=\"true\"] { text-align: left; border: none; padding: 12px 20px;"
            " font-size: 14px; font-weight: 600; color: %2; background: transparent; }"
            "QPushButton[drawerEntry=\"true\"]:hover { background: %3; }")
            .arg(c.surface.name(), c.text.name(), c.fill.name()));
    for (QPushButton* button : {m_review, m_people, m_myDepartment, m_archive, m_settings, m_signOut})
        button->setIcon(QIcon(tintedIcon(button->property("iconPath").toString(), c.neutral700, 22, ratio)));
    for (QToolButton* button : {m_work, m_personal}) {
        // The icon is a ready-made pixmap that style sheet colours don't touch, so it is tinted to
        // match the button's text in the same state.
        button->setIcon(QIcon(tintedIcon(button->property("iconPath").toString(),
                                         button->isChecked() ? c.accent700 : c.text, 18, ratio)));
        button->setStyleSheet(spaceButtonStyle() +
                              (button == m_work
                                   ? QStringLiteral("QToolButton { border-top-left-radius: 18px;"
                                                    " border-bottom-left-radius: 18px; }")
                                   : QStringLiteral("QToolButton { border-top-right-radius: 18px;"
                                                    " border-bottom-right-radius: 18px; }")));
    }
    m_name->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700;"));
    m_email->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(c.neutral500.name()));
    m_organisation->setStyleSheet(QStringLiteral("font-size: 12px; color: %1;").arg(c.accent700.name()));
    m_organisationIcon->setPixmap(
        tintedIcon(QStringLiteral(":/assets/icons/department.svg"), c.accent700, 16, ratio));
    m_error->setStyleSheet(QStringLiteral("color: %1; padding: 6px 20px;").arg(errorRed.name()));
}

// Copies the current profile and space into the widgets. While the profile has no data an empty
// object stands in, which gives the initial "?", no name, and no email or organisation row.
void AppDrawer::refresh()
{
    const Json profile = m_appServices.profileProvider.value().data.value_or(Json::object());
    m_shown = drawerProfileOf(profile);
    m_avatar->setInitial(m_shown.initial);
    m_name->setText(m_shown.name);
    m_email->setText(m_shown.email);
    m_email->setVisible(!m_shown.email.isEmpty());
    m_organisationRow->setVisible(m_shown.organisationLine && !m_shown.organisationLine->isEmpty());
    m_organisation->setText(m_shown.organisationLine.value_or(QString()));
    m_myDepartment->setVisible(m_shown.managesSomething);
    // Anything other than "personal", an empty value included, counts as work, so one of the two
    // buttons ends up checked.
    const bool work = m_appServices.settings.activeSpace() != u"personal";
    // An exclusive group refuses to uncheck its checked button. On a switch from work to personal
    // this call therefore does nothing, and the next one moves the mark.
    m_work->setChecked(work);
    m_personal->setChecked(!work);
    retext();
    loadAvatar();
}

// Runs on every refresh but goes on only when the address differs from the last one. The address
// is recorded before the download starts and also identifies the answer: if A is requested and
// then B, a late picture for A no longer matches and is dropped.
void AppDrawer::loadAvatar()
{
    const QString url = m_shown.avatarUrl.value_or(QString());
    if (url == m_loadedAvatar)
        return;
    m_loadedAvatar = url;
    // The old picture goes at once, so the initial shows while the new one loads and also when
    // there is none to load.
    m_avatar->setImage({});
    // Only a web address is fetched; anything else could read a local file.
    if (url.isEmpty() || !isWebAddress(QUrl(url)))
        return;
    QPointer<AppDrawer> self(this);
    continueOn(
        this, m_appServices.apiClientProvider.read().download(url),
        [self, url](const QByteArray& bytes) {
            // Bytes that can't be decoded give a null image, which paintEvent treats as no
            // picture.
            if (self && self->m_loadedAvatar == url)
                self->m_avatar->setImage(QImage::fromData(bytes));
        },
        // Without its picture the avatar keeps the initial.
        [](const std::exception_ptr&) {});
}

void AppDrawer::openPictureSheet()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    std::vector<SheetChoice> choices{{QStringLiteral("choose"), l10n.avatarChoose()}};
    if (m_shown.avatarUrl)
        choices.push_back({QStringLiteral("remove"), l10n.avatarRemove()});
    QPointer<AppDrawer> self(this);
    continueOn(
        this, showChoiceSheet(this, QString(), choices),
        [self](const std::optional<QString>& choice) {
            if (!self || !choice)
                return;
            // Only two ids are ever offered, so the other one must be the removal; a third choice
            // would need its own branch here.
            if (*choice == u"choose")
                self->choosePicture();
            else
                self->removePicture();
        },
        [](const std::exception_ptr&) {});
}

void AppDrawer::choosePicture()
{
    // Qt takes the patterns from the parentheses, so the translated part is only the label before
    // them.
    auto* dialog = new QFileDialog(this, QString(), QString(),
                                   m_appServices.localizationProvider.read().l10n().avatarFilter() +
                                       QStringLiteral(" (*.png *.jpg *.jpeg *.gif *.webp)"));
    // open() below returns at once, so the dialog has to outlive this method; it deletes itself
    // when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    QPointer<AppDrawer> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (self && !path.isEmpty())
            self->uploadPicture(path);
    });
    dialog->open();
}

void AppDrawer::uploadPicture(const QString& path)
{
    // Dropping the JSON answer gives the upload the same QFuture<void> as the removal, so both
    // share one handler. A failed upload skips this step and its exception travels on to that
    // handler.
    afterPictureChange(m_appServices.apiClientProvider.read().uploadAvatar(path).then([](const Json&) {}));
}

void AppDrawer::removePicture()
{
    afterPictureChange(m_appServices.apiClientProvider.read().deleteAvatar());
}

// Clears the error of an earlier attempt, then waits for the change. After a success the profile
// is invalidated, and its changed signal brings the new address, or none, through refresh. After a
// failure the picture stays as it was and the message appears above the sign-out entry.
void AppDrawer::afterPictureChange(QFuture<void> change)
{
    m_error->hide();
    QPointer<AppDrawer> self(this);
    continueOn(
        this, change,
        [self] {
            if (self)
                self->m_appServices.profileProvider.invalidate();
        },
        [self](const std::exception_ptr& error) {
            if (!self)
                return;
            self->m_error->setText(api::ApiClient::describe(error));
            self->m_error->show();
        });
}

void AppDrawer::open()
{
    // Takes the parent's whole rectangle anew at each opening, as the parent may have been resized
    // while the drawer was hidden.
    if (QWidget* owner = parentWidget())
        setGeometry(owner->rect());
    m_error->hide();
    retext();
    // No resize event comes when the size is unchanged, so the panel is placed here as well; a
    // changed layout direction then still moves it to the other edge.
    placePanel();
    show();
    raise();
    // With the focus on the panel, Esc works right away, without a click into the drawer first.
    m_panel->setFocus();
}

void AppDrawer::closeDrawer()
{
    hide();
}

// The panel is 304 wide, or as wide as a narrower drawer. In a drawer 360 wide it starts at 0 from
// left to right and at 360 - 304 = 56 from right to left.
void AppDrawer::placePanel()
{
    const int width = std::min(panelWidth, this->width());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    m_panel->setGeometry(rtl ? this->width() - width : 0, 0, width, height());
}

void AppDrawer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placePanel();
}

void AppDrawer::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Black at an alpha of 102 out of 255 dims to 40 percent. The panel is a child and is painted
    // afterwards, so it stays undimmed.
    painter.fillRect(rect(), QColor(0, 0, 0, 0x66));
}

void AppDrawer::mousePressEvent(QMouseEvent* event)
{
    // Presses that the panel's widgets leave unhandled travel up to here, mapped to the drawer's
    // coordinates, so the panel's own area has to be excluded.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        closeDrawer();
}

// Catches an Esc that is delivered to the drawer itself, since the event filter acts only on the
// panel.
void AppDrawer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        closeDrawer();
        return;
    }
    QWidget::keyPressEvent(event);
}

// A focused button ignores Esc and Qt passes it up to the panel, where this filter takes it.
// Returning true ends the delivery, so keyPressEvent doesn't see the same press again.
bool AppDrawer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panel && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeDrawer();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tavrik::ui
