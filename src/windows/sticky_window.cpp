#include "windows/sticky_window.h"

#include "core/app_services.h"
#include "core/theme/app_colors.h"
#include "core/window_bus.h"
#include "data/api/api_client.h"
#include "data/db/app_database.h"
#include "data/domain/settings_actions.h"
#include "features/motion/today_celebration.h"
#include "features/settings/sticky_pin_setting.h"
#include "windows/edge_resizer.h"
#include "windows/list_sticky.h"
#include "windows/note_sticky.h"
#include "windows/sticky_bar.h"
#include "windows/sticky_bounds.h"

#include <QCloseEvent>
#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSizeGrip>
#include <QVBoxLayout>
#include <QWindow>

namespace tavrik::windows {

namespace {

QWidget* contentFor(AppServices& appServices, const StickyArgs& args, StickyBar& bar, QWidget* parent)
{
    if (args.kind == u"note")
        return new NoteSticky(appServices, args.id.value_or(QString()), bar, parent);
    if (args.kind == u"list")
        return new ListSticky(appServices, args.id.value_or(QString()), bar, parent);
    // Today's main list, also for a kind this version does not know.
    return new ListSticky(appServices, std::nullopt, bar, parent);
}

QList<QRect> availableScreens()
{
    QList<QRect> areas;
    if (QScreen* primary = QGuiApplication::primaryScreen())
        areas << primary->availableGeometry();
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen())
            areas << screen->availableGeometry();
    }
    return areas;
}

} // namespace

StickyWindow::StickyWindow(StickyArgs args, std::unique_ptr<AppServices> appServices, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , m_appServices(std::move(appServices))
    , m_args(std::move(args))
    , m_grip(new QSizeGrip(this))
    , m_bar(new StickyBar({.openApp = [this] { m_appServices->requestShowMain(); },
                           .togglePin = [this] { togglePin(); },
                           .close = [this] { dismiss(); }},
                          this))
    , m_content(contentFor(*m_appServices, m_args, *m_bar, this))
    , m_celebration(new ui::TodayCelebration(*m_appServices, m_content, false, this))
    , m_saveTimer(m_appServices->timers().create())
    , m_pinAgain(m_appServices->timers().create())
{
    setObjectName(QStringLiteral("stickyWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    restyle();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_bar);
    column->addWidget(m_celebration, 1);
    setMinimumSize(smallestSize);
    resize(defaultSize);
    // Without a frame the window system offers no edges to resize by.
    new EdgeResizer(*this);
    m_grip->raise();

    m_appServices->setWindowMessageHandler(
        [this](const QString& message, const QVariant&) { onWindowMessage(message); });
    ui::Localization& localization = m_appServices->localizationProvider.read();
    connect(&localization, &ui::Localization::changed, this, &StickyWindow::retitle);
    retitle();
}

StickyWindow::~StickyWindow()
{
    m_appServices->setWindowMessageHandler({});
    m_saveTimer->stop();
    m_pinAgain->stop();
    // The content saves its last keystrokes through the services, which go only after it and its
    // wrapper.
    delete m_celebration;
}

QString StickyWindow::boundsKey(const StickyArgs& args)
{
    return QStringLiteral("sticky_bounds:") + args.key();
}

QFuture<void> StickyWindow::open()
{
    AppServices& p = *m_appServices;
    db::AppDatabase& database = p.databaseProvider.read();
    // The sign-in is this window's own: its server client reads the tokens the main window stored.
    p.apiClientProvider.read().loadTokens().then(this, [this] {
        m_appServices->loggedInProvider.set(m_appServices->apiClientProvider.read().isSignedIn());
    });
    // Each step runs only while the window is still there.
    return domain::loadSettings(p.settings, database)
        .then(this, [&database] { return ui::stickyPinOnStart(database); })
        .unwrap()
        .then(this,
              [this, &database](bool pinned) {
                  m_pinned = pinned;
                  return database.getValue(boundsKey(m_args));
              })
        .unwrap()
        .then(this, [this](const std::optional<QString>& stored) {
            if (const std::optional<QRectF> bounds = stored ? decodeStickyBounds(*stored) : std::nullopt)
                place(*bounds);
            applyPin();
            show();
            raise();
            activateWindow();
            if (m_pinned) {
                applyPin();
                m_pinAgain->start(pinAgainDelay, [this] {
                    if (m_pinned && isVisible())
                        applyPin();
                });
            }
            m_opened = true;
        });
}

void StickyWindow::place(const QRectF& bounds)
{
    const QRect kept = keptOnScreen(bounds.toRect(), availableScreens());
    resize(kept.size().expandedTo(smallestSize));
    move(kept.topLeft());
}

void StickyWindow::applyPin()
{
    const Qt::WindowFlags flags = windowFlags().setFlag(Qt::WindowStaysOnTopHint, m_pinned);
    if (QWindow* handle = windowHandle()) {
        // Told to the window system directly: through the widget the window would be hidden and mapped
        // again.
        overrideWindowFlags(flags);
        handle->setFlags(flags);
    } else {
        setWindowFlags(flags);
    }
    m_bar->setPinned(m_pinned);
}

void StickyWindow::togglePin()
{
    m_pinned = !m_pinned;
    applyPin();
}

void StickyWindow::onWindowMessage(const QString& message)
{
    // "refresh" has marked every table changed already; theme, language and active space follow the
    // main window through the stored settings.
    if (message == QLatin1String(ui::WindowBus::refresh)) {
        domain::loadSettings(m_appServices->settings, m_appServices->databaseProvider.read())
            .onFailed(this, [](const std::exception& error) {
                qDebug().noquote() << QStringLiteral("sticky refresh: ") + QString::fromUtf8(error.what());
            });
    } else if (message == QLatin1String(ui::WindowBus::sessionLost)) {
        dismiss();
    }
}

void StickyWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    scheduleSaveBounds();
}

void StickyWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeGrip();
    scheduleSaveBounds();
}

void StickyWindow::placeGrip()
{
    const QSize grip = m_grip->sizeHint();
    const int x = layoutDirection() == Qt::RightToLeft ? 0 : width() - grip.width();
    m_grip->setGeometry(QRect(QPoint(x, height() - grip.height()), grip));
}

void StickyWindow::scheduleSaveBounds()
{
    // Only the user's moves count: the set-up's own placing needs no saving.
    if (!m_opened)
        return;
    m_saveTimer->start(saveBoundsDelay, [this] { saveBounds(); });
}

void StickyWindow::saveBounds()
{
    const QRect bounds = geometry();
    m_appServices->databaseProvider.read()
        .setValue(boundsKey(m_args), encodeStickyBounds(QRectF(bounds)))
        .onFailed(this, [](const std::exception&) {
            // Only this save is lost; the next move or resize writes again.
        });
}

void StickyWindow::dismiss()
{
    m_dismissed = true;
    close();
}

void StickyWindow::closeEvent(QCloseEvent* event)
{
    // The window system's close comes from the user too; the application's quit closes every window
    // without a spontaneous event, and those stickies reopen at the next start.
    if (m_dismissed || event->spontaneous()) {
        // Not waited for: the store closes only after it.
        m_appServices->databaseProvider.read()
            .removeOpenSticky(m_args.key())
            .onFailed([](const std::exception&) {});
    }
    event->accept();
}

void StickyWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        restyle();
    if (event->type() == QEvent::LayoutDirectionChange)
        placeGrip();
}

void StickyWindow::restyle()
{
    // Setting the style sheet changes the palette again: only a new colour is applied.
    const QColor surface = ui::AppColors::surface();
    if (surface == m_surface)
        return;
    m_surface = surface;
    setStyleSheet(QStringLiteral("#stickyWindow { background: %1; }").arg(surface.name()));
}

void StickyWindow::retitle()
{
    setWindowTitle(m_appServices->localizationProvider.read().l10n().stickyWindowTitle());
    m_bar->retranslate(m_appServices->localizationProvider.read().l10n());
}

} // namespace tavrik::windows
