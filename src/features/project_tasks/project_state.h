#pragma once

#include "core/providers/future_provider.h"
#include "core/providers/provider.h"
#include "platform/json.h"

#include <QObject>

#include <map>
#include <memory>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The signed-in user's server id, read from the store's "my_user_id". It is read again whenever an
// account signs in or out or its profile is fetched, so that a second account never sees the first
// one's id. None while unknown.
class MyUserIdProvider final : public ProviderNotifier {
    Q_OBJECT
public:
    explicit MyUserIdProvider(AppServices& appServices, QObject* parent = nullptr);
    const std::optional<qint64>& value();

private:
    void read();

    AppServices& m_appServices;
    std::optional<qint64> m_value;
    bool m_started = false;
    int m_reads = 0;
};

// The state the project screens share within one window.
class ProjectState final : public QObject {
    Q_OBJECT
public:
    explicit ProjectState(AppServices& appServices);

    MyUserIdProvider myUserIdProvider;
    // While true the project page lists only the tasks assigned to the user, in every project, until
    // the application ends.
    StateProvider<bool> projectAssignedOnlyProvider{false};
    // The server's members of a project ("members", "candidates", "can_manage"), fetched on first use;
    // invalidate() fetches them again. Never stored, and forgotten when the account changes.
    FutureProvider<Json>& projectMembersProvider(const QString& projectId);

    // The one state of the window, made on first use and kept as long as the container.
    static ProjectState& of(AppServices& appServices);

private:
    AppServices& m_appServices;
    std::map<QString, std::unique_ptr<FutureProvider<Json>>> m_members;
};

} // namespace tavrik::ui
