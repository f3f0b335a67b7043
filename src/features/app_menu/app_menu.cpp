/*
 * Builds the menu button of the top-level screens and the bar pieces around it. A click makes a
 * fresh menu whose actions carry string values; the chosen value goes through choose(), which
 * opens a route, imports a note, starts the bubble, shows help or signs out. The strings in
 * values() and the entries in buildMenu() are matched by position, so the two must change
 * together. The free functions place this button next to search and the sync label, and make a
 * detail pane's close button.
 */
#include "features/app_menu/app_menu.h"

#include "core/app_services.h"
#include "core/desktop_windows.h"
#include "core/l10n/localization.h"
#include "core/routing/router.h"
#include "data/repository/repository.h"
#include "data/sync/sync_service.h"
#include "features/app_menu/help_dialog.h"
#include "features/lifecycle/sign_out.h"
#include "features/search/search_action.h"
#include "features/shared/button_text.h"
#include "features/shared/entry_menu.h"
#include "features/shared/master_detail.h"
#include "features/shared/title_bar.h"
#include "features/shared/toast.h"
#include "features/sync/sync_label.h"
#include "platform/continue_on.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>

namespace tavrik::ui {

// The order is the menu's order: buildMenu() takes the value at index i for its entry i, so
// "review" at 0 goes with the review icon and text.
const QStringList& AppMenuButton::values()
{
    static const QStringList list{QStringLiteral("review"),  QStringLiteral("import_md"),
                                  QStringLiteral("archive"), QStringLiteral("settings"),
                                  QStringLiteral("overlay"), QStringLiteral("help"),
                                  QStringLiteral("logout")};
    return list;
}

AppMenuButton::AppMenuButton(AppServices& appServices, QWidget* parent, TextFilePicker pickFile)
    : ShellIconButton(QStringLiteral(":/assets/icons/more_vert.svg"), parent)
    , m_appServices(appServices)
    , m_pickFile(std::move(pickFile))
{
    setObjectName(QStringLiteral("appMenuButton"));
    Localization& localization = appServices.localizationProvider.read();
    // Run once now and again on each language change. The menu needs no such hook, as it is built
    // anew on a click.
    const auto retext = [this, &localization] { setToolTip(localization.l10n().menuHelp()); };
    connect(&localization, &Localization::changed, this, retext);
    retext();
    connect(this, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        // Each click makes another menu, so a closed one must delete itself or they would pile up
        // as children of the button.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        // Left to right, the menu's width is taken off the button's right edge: with a 40-pixel
        // button and a 200-pixel menu, x is 39 - 200 = -161, and the menu hangs inwards. Right to
        // left, the anchor is the button's left edge.
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QPoint corner =
            rtl ? rect().bottomLeft() : rect().bottomRight() - QPoint(menu->sizeHint().width(), 0);
        menu->popup(mapToGlobal(corner));
    });
}

QMenu* AppMenuButton::buildMenu()
{
    const AppLocalizations& l10n = m_appServices.localizationProvider.read().l10n();
    QMenu* menu = makeEntryMenu(this, QStringLiteral("appMenu"));
    // Seven entries for the seven values, in the same order; an entry added here alone would make
    // values().at() run past its end.
    const std::vector<std::pair<QString, QString>> items{
        {QStringLiteral(":/assets/icons/review.svg"), l10n.menuReview()},
        {QStringLiteral(":/assets/icons/import_file.svg"), l10n.menuImportNote()},
        {QStringLiteral(":/assets/icons/archive.svg"), l10n.menuArchive()},
        {QStringLiteral(":/assets/icons/settings.svg"), l10n.menuSettings()},
        {QStringLiteral(":/assets/icons/checklist.svg"), l10n.menuFloatingBubble()},
        {QStringLiteral(":/assets/icons/help.svg"), l10n.menuHelp()},
        {QStringLiteral(":/assets/icons/logout.svg"), l10n.menuSignOut()},
    };
    const QColor iconColor = palette().color(QPalette::WindowText);
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction* action = menu->addAction(tintedQIcon(items[i].first, iconColor, devicePixelRatioF()),
                                          buttonText(items[i].second));
        const QString value = values().at(static_cast<int>(i));
        action->setData(value);
        connect(action, &QAction::triggered, this, [this, value] { choose(value); });
    }
    return menu;
}

// A value that matches no branch does nothing, so one renamed in values() has to be renamed here
// too.
void AppMenuButton::choose(const QString& value)
{
    Router& router = m_appServices.routerProvider.read();
    if (value == u"review")
        router.push(QStringLiteral("/review"));
    else if (value == u"import_md")
        importNote();
    else if (value == u"archive")
        router.push(QStringLiteral("/archive"));
    else if (value == u"settings")
        router.push(QStringLiteral("/settings"));
    else if (value == u"overlay")
        startFloatingBubble();
    else if (value == u"help")
        showHelpDialog(this, m_appServices.localizationProvider.read());
    else if (value == u"logout")
        signOutAsking(this, m_appServices);
}

void AppMenuButton::startFloatingBubble()
{
    // The bubble runs apart from the main window, one per profile: choosing it again while it runs
    // starts no second one, and says nothing.
    DesktopWindows* desktop = m_appServices.desktopProvider.value();
    // A missing desktop object and a refused start give the same message; the null test has to
    // come first.
    if (!desktop || !desktop->startFloatingBubble())
        Toast::show(this, m_appServices.localizationProvider.read().l10n().overlayStartFailed());
}

void AppMenuButton::importNote()
{
    // The answers of the picker and the store arrive in callbacks, when the button may be gone.
    // self is null then, while the services are held by a plain pointer and must outlive the
    // import.
    QPointer<AppMenuButton> self(this);
    AppServices* appServices = &m_appServices;
    m_pickFile(this, [self, appServices](const TextFilePick& pick) {
        if (pick.error) {
            if (self)
                Toast::show(self,
                            importErrorText(appServices->localizationProvider.read().l10n(), *pick.error));
            return;
        }
        // Neither an error nor a file: the import ends quietly.
        if (!pick.file)
            return;
        const ImportedNote note = parseMarkdownImport(pick.file->name, pick.file->text);
        // The write holds its own copy of the note, so it does not depend on this callback's
        // locals. The context is the services, not the button, hence the check of self before the
        // new note is opened.
        continueOn(
            appServices, appServices->write([note](repo::Repository& repository) {
                repo::NewNote options;
                options.body = note.body;
                return repository.createNote(note.title, options);
            }),
            [self](const db::Note& created) {
                if (self)
                    openDetail(self, QStringLiteral("note"), created.id);
            },
            // A file or store failure ends the import without a message.
            [](const std::exception_ptr&) {});
    });
}

TitleBar* tabTitleBar(AppServices& appServices, QWidget* parent)
{
    auto* bar = new TitleBar(appServices.localizationProvider.read(), parent);
    bar->addMenu();
    bar->addTitle();
    bar->row()->addWidget(tabBarActions(appServices, bar));
    return bar;
}

QWidget* tabBarActions(AppServices& appServices, QWidget* parent, bool sync)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("tabBarActions"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (sync) {
        layout->addWidget(new SyncLabel(appServices.syncServiceProvider.read(),
                                        appServices.localizationProvider.read(), row));
        layout->addSpacing(4);
    }
    layout->addWidget(new SearchAction(appServices, row));
    layout->addWidget(new AppMenuButton(appServices, row));
    layout->addSpacing(4);
    return row;
}

// Returns null when context is in no master-detail view, so the caller must check the result
// before using it.
QToolButton* paneCloseAction(QWidget* context, Localization& localization, QWidget* parent)
{
    if (!masterDetailOf(context))
        return nullptr;
    auto* button = new ShellIconButton(QStringLiteral(":/assets/icons/close.svg"), parent);
    button->setObjectName(QStringLiteral("paneClose"));
    button->setToolTip(localization.l10n().close());
    QObject::connect(button, &QToolButton::clicked, button, [button] { closeDetail(button); });
    return button;
}

} // namespace tavrik::ui
