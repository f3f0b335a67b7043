#pragma once

#include <QFuture>
#include <QObject>

#include <functional>
#include <optional>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// One published page as the server lists it.
struct PublicLink {
    QString id;
    QString url;
};

// What the public link dialog does, without widgets: it asks once whether the target is published,
// then creates or withdraws its link one request at a time. Answers that arrive after close() are
// dropped.
class PublicLinkController final : public QObject {
    Q_OBJECT
public:
    PublicLinkController(api::ApiClient& api, QString kind, QString targetId, QObject* parent = nullptr);

    const std::optional<PublicLink>& link() const { return m_link; }
    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    const std::optional<QString>& error() const { return m_error; }

    void load();
    void create();
    void revoke();
    // The dialog is gone: nothing changes any more.
    void close() { m_closed = true; }

signals:
    void changed();

private:
    // Busy while the action runs; its failure becomes the error line.
    void run(QFuture<void> action);

    api::ApiClient& m_api;
    QString m_kind;
    QString m_targetId;
    std::optional<PublicLink> m_link;
    bool m_loading = true;
    bool m_busy = false;
    bool m_closed = false;
    std::optional<QString> m_error;
};

} // namespace tavrik::ui
