#include "providers.h"

#include "build_settings.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme.h"
#include "core/theme/keyboard_focus.h"
#include "core/theme/platform_brightness.h"
#include "data/api/api_client.h"
#include "features/share_intake/share_arguments.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/shared/button_enter_key.h"
#include "features/shell/app_start.h"
#include "features/shell/first_frame_reporter.h"
#include "features/shell/tavrik_app.h"
#include "features/updates/app_update_check.h"
#include "l10n/language.h"
#include "overlay/overlay_main.h"
#include "platform/autostart/xdg_autostart.h"
#include "platform/hotkey/x11_global_hotkeys.h"
#include "platform/instance/single_instance.h"
#include "platform/sql/local_zone.h"
#include "windows/bring_to_front.h"
#include "windows/desktop_integration.h"
#include "windows/sticky_window_manager.h"
#include "windows/system_tray_icon.h"

#include <QApplication>
#include <QDir>
#include <QDebug>
#include <QMessageBox>
#include <QStandardPaths>

#include <cstdio>

namespace {

// One program per profile: two that write the same store undo each other's acknowledged changes. None
// when there is no private place for the socket, where running unguarded beats not running at all.
std::unique_ptr<tavrik::instance::SingleInstance> profileInstance()
{
    using tavrik::instance::SingleInstance;
    const QString profile = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    try {
        return std::make_unique<SingleInstance>(tavrik::instance::instanceSocketPath(profile),
                                                tavrik::instance::instanceLockPath(profile));
    } catch (const tavrik::instance::InstanceError& error) {
        qWarning().noquote() << QString::fromLatin1(SingleInstance::debugPrefix) +
                                    QString::fromUtf8(error.what());
        return nullptr;
    }
}

// Files named on the command line that are not taken are said where the command was typed; the running
// window says so too.
void sayNotSharedOnTerminal(const QStringList& arguments)
{
    const std::vector<tavrik::ui::RefusedShare> refused = tavrik::ui::refusedShares(arguments);
    if (refused.empty())
        return;
    const auto l10n = tavrik::lookupAppLocalizations(tavrik::storedLocale(QString()));
    std::fprintf(stderr, "%s\n", qUtf8Printable(tavrik::ui::notSharedMessage(refused, *l10n)));
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts: every local time Qt makes would otherwise cost a look at the zone file.
    tavrik::sql::LocalZone::pinSystemZone();
    QApplication app(argc, argv);
    // The keyring answers slowly and the window waits for the sign-in it holds: asked first, it answers
    // while the application is still being made. Not before the application: the keyring's thread would
    // start its event loop without one.
    tavrik::api::ApiClient::readKeyringTokensAhead();
    QApplication::setOrganizationName(QStringLiteral("Tavrik"));
    QApplication::setApplicationName(QStringLiteral("Tavrik"));
    QApplication::setDesktopFileName(QString::fromUtf8(tavrik::build::notifyAppId));
    // The application's own style before any widget exists: set later, every widget is polished again.
    tavrik::ui::useKeyboardFocusFrames(app);
    tavrik::ui::pressButtonsWithEnter(app);
    // The bubble is no main window: it neither claims the profile nor hands its start over.
    if (QApplication::arguments().contains(QLatin1String(tavrik::overlay::floatingBubbleArgument))) {
        tavrik::ui::setThemeFontFamily(tavrik::ui::loadVerifiedFonts(tavrik::ui::bundledFonts()));
        return tavrik::overlay::overlayMain();
    }

    const QStringList startArguments = QApplication::arguments().mid(1);
    sayNotSharedOnTerminal(startArguments);
    const auto instance = profileInstance();
    try {
        using Claim = tavrik::instance::SingleInstance::Claim;
        if (instance && instance->claim(tavrik::ui::handOverArguments(startArguments, QDir::current())) ==
                            Claim::handedOver)
            return 0;
    } catch (const tavrik::instance::InstanceError& error) {
        qCritical().noquote() << "Tavrik is already running and cannot be reached:" << error.what();
        return 1;
    }
    tavrik::ui::setThemeFontFamily(tavrik::ui::loadVerifiedFonts(tavrik::ui::bundledFonts()));
    tavrik::ui::enableAppUpdateCheck();

    tavrik::Providers appServices;
    tavrik::ui::PortalBrightness brightness;
    tavrik::windows::SystemTrayIcon tray;
    tavrik::hotkey::X11GlobalHotkeys hotkeys;
    tavrik::autostart::XdgAutostart launchAtStartup;
    // Each sticky note has a container of its own over the same store file.
    tavrik::windows::StickyWindowManager stickies(
        [&appServices]() -> tavrik::db::AppDatabase& { return appServices.databaseProvider.read(); },
        []() -> std::unique_ptr<tavrik::AppServices> {
            tavrik::ProviderOverrides overrides;
            overrides.stickyWindow = true;
            return std::make_unique<tavrik::Providers>(std::move(overrides));
        });
    tavrik::windows::DesktopPlatform desktop{
        .tray = &tray,
        .hotkeys = &hotkeys,
        .launchAtStartup = &launchAtStartup,
        .stickies = &stickies,
        .installMessageHandler =
            [&appServices](auto handler) { return appServices.setWindowMessageHandler(std::move(handler)); },
        .startFloatingBubble =
            [] { return tavrik::overlay::startBubbleProgram(QCoreApplication::applicationFilePath()); },
    };
    std::unique_ptr<tavrik::ui::TavrikApp> root;
    // Content shared by "Open with" or "--text" opens the share screen, when signed in.
    const tavrik::ui::ShareIntentListener shareListener(
        tavrik::ui::openShareScreen(appServices),
        tavrik::ui::sayNotShared(appServices, [&root]() -> QWidget* { return root.get(); }));
    const bool reportFirstFrame =
        qEnvironmentVariableIsSet(tavrik::ui::FirstFrameReporter::environmentVariable);

    const auto runRootView = [&](bool autostart) {
        root = std::make_unique<tavrik::ui::TavrikApp>(appServices, autostart, brightness, &desktop);
        if (reportFirstFrame)
            new tavrik::ui::FirstFrameReporter(root.get(), {},
                                               tavrik::ui::FirstFrameReporter::waitsForHomeRows()
                                                   ? tavrik::ui::FirstFrameReporter::showsHomeRows
                                                   : std::function<bool(QWidget*)>());
        root->showPlaced();
        shareListener.deliverArguments(startArguments);
    };
    if (instance) {
        QObject::connect(instance.get(), &tavrik::instance::SingleInstance::argumentsReceived, &app,
                         [&root, &shareListener](const QStringList& arguments) {
                             qDebug().noquote()
                                 << QString::fromLatin1(tavrik::instance::SingleInstance::debugPrefix) +
                                        QStringLiteral("another start handed over: ") + arguments.join(u' ');
                             if (!root)
                                 return;
                             tavrik::windows::bringToFront(*root);
                             shareListener.deliverArguments(arguments);
                         });
    }
    tavrik::ui::startMainWindow(tavrik::ui::startStepsOf(appServices, runRootView), QApplication::arguments())
        .onFailed(&app, [](const std::exception& error) {
            qCritical().noquote() << "Tavrik cannot start:" << error.what();
            auto* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Tavrik"),
                                        QStringLiteral("Tavrik cannot start."), QMessageBox::Close);
            box->setInformativeText(QString::fromUtf8(error.what()));
            box->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(box, &QMessageBox::finished, qApp, [] { QCoreApplication::exit(1); });
            box->open();
        });
    const int status = QApplication::exec();
    root.reset();
    return status;
}
