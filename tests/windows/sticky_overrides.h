#pragma once

#include "../features/shell/shell_fixture.h"

namespace tavrik::test {

// A sticky window's container as main makes it, over the fixture's store file, server, secure storage,
// clock and timers.
inline ProviderOverrides stickyOverrides(ShellFixture& shell)
{
    ProviderOverrides overrides;
    overrides.openDatabase = [&shell] {
        return std::make_unique<db::AppDatabase>(shell.dir.filePath(QStringLiteral("tavrik.db")));
    };
    overrides.makeApiClient = [&shell] {
        api::ApiClient::Options options;
        options.serverUrl = QString::fromStdString(shell.server.origin());
        options.secureStore = &shell.secureStore;
        return std::make_unique<api::ApiClient>(options);
    };
    overrides.notifications = &shell.notifications;
    overrides.timers = &shell.timers;
    overrides.clock = &shell.clock;
    overrides.preferredLanguages = [] { return QStringList{QStringLiteral("en")}; };
    overrides.stickyWindow = true;
    return overrides;
}

} // namespace tavrik::test
