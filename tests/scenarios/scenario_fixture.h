#pragma once

#include "../features/shell/main_start_fixture.h"

#include "core/routing/router.h"
#include "data/db/gen/tables.h"
#include "features/auth/code_field.h"
#include "features/auth/login_screen.h"
#include "features/drawer/app_drawer.h"
#include "features/onboarding/intro_dialog.h"
#include "features/shell/app_shell.h"
#include "platform/sql/table.h"
#include "l10n/gen/app_localizations_en.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace tavrik::ui {

template <class W>
inline W* shownWidget(const std::function<bool(W*)>& matches = [](W*) { return true; })
{
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* candidate = qobject_cast<W*>(widget);
        if (candidate && candidate->isVisible() && matches(candidate))
            return candidate;
    }
    return nullptr;
}

inline QPushButton* shownButton(const QString& text)
{
    return shownWidget<QPushButton>([&](QPushButton* button) { return button->text() == text; });
}

// A user can only click what is on the screen and enabled.
inline ::testing::AssertionResult click(QWidget* widget, QPoint at = {})
{
    if (!widget)
        return ::testing::AssertionFailure() << "not found";
    if (!widget->isVisible() || !widget->isEnabled() || widget->size().isEmpty())
        return ::testing::AssertionFailure() << widget->metaObject()->className() << " cannot be clicked";
    QTest::mouseClick(widget, Qt::LeftButton, {}, at.isNull() ? widget->rect().center() : at);
    return ::testing::AssertionSuccess();
}

// The main window started as main starts it, with the desktop's tray, hotkey and start at login faked,
// signed in through the sign-in page against the local server.
class ScenarioFixture : public MainStartFixture {
protected:
    ScenarioFixture() = default;
    explicit ScenarioFixture(test::ShellOptions options)
        : MainStartFixture(std::move(options))
    {
    }
    ~ScenarioFixture() override
    {
        // The direction and the palette belong to the whole application: the next test starts in
        // English and light.
        appServices->settings.setLocale(QString());
        appServices->settings.setThemeMode(domain::ThemeMode::system);
        test::drainEvents();
        root.reset();
    }

    Router& router() { return appServices->routerProvider.read(); }
    sync::SyncState syncState() { return appServices->syncServiceProvider.read().state(); }
    std::optional<QString> stored(const char* key)
    {
        return test::await(appServices->databaseProvider.read().getValue(QString::fromLatin1(key)));
    }
    template <class Table>
    std::optional<typename Table::Record> storedRow(const QString& id)
    {
        return test::await(appServices->databaseProvider.read().run(
            [id](sql::Connection& c) { return sql::selectById<Table>(c, id); }));
    }
    std::vector<db::PendingMutation> pending()
    {
        return test::await(appServices->databaseProvider.read().run(
            [](sql::Connection& c) { return sql::select<db::PendingMutationsTable>(c, QString()); }));
    }
    // Syncs again and again, as the periodic sync would, until the condition holds.
    bool syncUntil(const std::function<bool()>& done)
    {
        return test::waitUntil([&] {
            if (done())
                return true;
            if (syncState() != sync::SyncState::syncing)
                appServices->syncServiceProvider.read().sync();
            return false;
        });
    }

    // Lets virtual time pass in steps until the condition holds, as onboarding polls the sync state.
    bool waitWhileTimePasses(const std::function<bool()>& condition)
    {
        for (int step = 0; step < 50; ++step) {
            if (test::waitUntil(condition, 200))
                return true;
            timers.advance(std::chrono::milliseconds(250));
        }
        return false;
    }

    void signInWithTheMailedCode()
    {
        const AppLocalizationsEn en;
        ASSERT_EQ(router().currentPath(), u"/login");
        auto* screen = qobject_cast<LoginScreen*>(router().currentPage());
        ASSERT_NE(screen, nullptr);
        QLineEdit* email = shownWidget<QLineEdit>([&](QLineEdit* field) {
            return screen->isAncestorOf(field) && !field->isReadOnly() && !qobject_cast<CodeField*>(field);
        });
        ASSERT_NE(email, nullptr);
        QTest::keyClicks(email, QStringLiteral("ana@example.org"));
        ASSERT_TRUE(click(shownButton(en.loginSendLink())));
        CodeField* code = nullptr;
        ASSERT_TRUE(test::waitUntil([&] { return (code = shownWidget<CodeField>()) != nullptr; }));
        QTest::keyClicks(code, QString::fromStdString(server.lastEmailCode()));
        QTest::keyClick(code, Qt::Key_Return);
        ASSERT_TRUE(test::waitUntil([&] {
            return router().currentPath() == u"/" && shownWidget<AppShell>();
        })) << screen->controller().error().toStdString();
    }

    // Clicks a tab of the frame as a user would and waits until its screen is the one shown.
    ::testing::AssertionResult chooseTab(const QString& key)
    {
        AppShell* shell = shownWidget<AppShell>();
        const int at = int(shell->tabKeys().indexOf(key));
        if (at < 0)
            return ::testing::AssertionFailure() << "no tab " << key.toStdString();
        // A page just closed: the tab bar is laid out again at the next turn of the event loop.
        QToolButton* button = shell->destinations().value(at);
        test::waitUntil([&] { return !button->size().isEmpty(); });
        auto result = click(button);
        if (result && !test::waitUntil([&] { return shell->selectedKey() == key; }))
            return ::testing::AssertionFailure() << "the tab " << key.toStdString() << " is not shown";
        return result;
    }

    // A first run over an empty store offers the introduction once the first sync has ended.
    void skipTheIntroduction()
    {
        ASSERT_TRUE(test::waitUntil([&] { return syncState() == sync::SyncState::synced; }));
        IntroDialog* intro = nullptr;
        ASSERT_TRUE(waitWhileTimePasses([&] { return (intro = shownWidget<IntroDialog>()) != nullptr; }));
        ASSERT_TRUE(click(shownButton(AppLocalizationsEn().introSkip())));
        ASSERT_TRUE(test::waitUntil([&] { return !shownWidget<IntroDialog>(); }));
    }
};

} // namespace tavrik::ui
