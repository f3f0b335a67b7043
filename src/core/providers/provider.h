#pragma once

#include "core/providers/async_value.h"
#include "platform/sql/live_query.h"

#include <QObject>

#include <functional>
#include <map>
#include <memory>

namespace tavrik::ui {

// What every provider offers its watchers: one signal after each change of its value.
class ProviderNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void changed();
};

// Calls done with the provider's value once it has one, data or error: at once when it has, else after
// its first result (or, while a reload runs, the next one). A caller that acts once on what a provider
// holds waits here instead of reading a value that may still be loading. Nothing is called once context
// or the provider is gone.
template <class Provider, class Done>
void whenReady(Provider& provider, QObject* context, Done done)
{
    if (!provider.value().loading) {
        done(provider.value());
        return;
    }
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = QObject::connect(&provider, &ProviderNotifier::changed, context,
                                [&provider, waiting, done = std::move(done)]() mutable {
                                    if (provider.value().loading)
                                        return;
                                    QObject::disconnect(*waiting);
                                    done(provider.value());
                                });
}

// A mutable value with an initial value; writers set it, watchers follow changed().
template <class T>
class StateProvider final : public ProviderNotifier {
public:
    explicit StateProvider(T initial = T{})
        : m_value(std::move(initial))
    {
    }
    const T& value() const { return m_value; }
    void set(T value)
    {
        if (value == m_value)
            return;
        m_value = std::move(value);
        emit changed();
    }

private:
    T m_value;
};

// A service made on first read from the providers it needs, then kept for the container's life. The
// release step, when given, runs when the container ends.
template <class T>
class ServiceProvider final {
public:
    using Maker = std::function<std::unique_ptr<T>()>;
    using Release = std::function<void(T&)>;

    explicit ServiceProvider(Maker maker, Release release = {})
        : m_maker(std::move(maker))
        , m_release(std::move(release))
    {
    }
    ServiceProvider(const ServiceProvider&) = delete;
    ServiceProvider& operator=(const ServiceProvider&) = delete;
    ~ServiceProvider() { dispose(); }

    T& read()
    {
        if (!m_value)
            m_value = m_maker();
        return *m_value;
    }
    bool isMade() const { return m_value != nullptr; }
    // Runs the release step and drops the service; a later read makes a new one.
    void dispose()
    {
        if (m_value && m_release)
            m_release(*m_value);
        m_value.reset();
    }

private:
    Maker m_maker;
    Release m_release;
    std::unique_ptr<T> m_value;
};

// Re-emits one live query: loading until its first result, then each new result. Made lazily: the
// query starts at the first read. A rebuild (the active space changed) switches to a new query.
template <class T>
class StreamProvider final : public ProviderNotifier {
public:
    using QueryMaker = std::function<std::unique_ptr<sql::LiveQuery<T>>()>;

    explicit StreamProvider(QueryMaker maker)
        : m_maker(std::move(maker))
    {
    }

    const AsyncValue<T>& value()
    {
        if (!m_query)
            start();
        return m_value;
    }
    template <class Done>
    void whenReady(QObject* context, Done done)
    {
        ui::whenReady(*this, context, std::move(done));
    }
    // Drops the current query and starts the maker's query again; the data stays until it answers.
    void rebuild()
    {
        if (!m_query)
            return;
        m_value.loading = true;
        start();
        emit changed();
    }

private:
    void start()
    {
        m_query = m_maker();
        QObject::connect(m_query.get(), &sql::LiveQueryBase::changed, this, [this] {
            m_value.data = m_query->value();
            m_value.error.reset();
            // A first part shows at once, but whoever waits for the whole result waits on.
            m_value.loading = m_query->isPartial();
            emit changed();
        });
        QObject::connect(m_query.get(), &sql::LiveQueryBase::failed, this, [this](const QString& message) {
            m_value.error = message;
            m_value.loading = false;
            emit changed();
        });
    }

    QueryMaker m_maker;
    std::unique_ptr<sql::LiveQuery<T>> m_query;
    AsyncValue<T> m_value;
};

// A copy of a stream provider's value; loading or failed counts as empty.
template <class T>
T valueOrEmpty(StreamProvider<T>& provider)
{
    const auto& value = provider.value();
    if (value.loading || value.hasError() || !value.data)
        return T{};
    return *value.data;
}

// Stream providers keyed by an id: one per id once asked for, kept for the container's life.
template <class T>
class ProviderFamily final {
public:
    using QueryMaker = std::function<std::unique_ptr<sql::LiveQuery<T>>(const QString& id)>;

    explicit ProviderFamily(QueryMaker maker)
        : m_maker(std::move(maker))
    {
    }

    StreamProvider<T>& operator()(const QString& id)
    {
        auto found = m_members.find(id);
        if (found == m_members.end()) {
            auto member = std::make_unique<StreamProvider<T>>([maker = m_maker, id] { return maker(id); });
            found = m_members.emplace(id, std::move(member)).first;
        }
        return *found->second;
    }
    std::size_t size() const { return m_members.size(); }

private:
    QueryMaker m_maker;
    std::map<QString, std::unique_ptr<StreamProvider<T>>> m_members;
};

} // namespace tavrik::ui
