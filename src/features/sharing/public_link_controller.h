#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace tavrik::api {
class ApiClient;
}

namespace tavrik::ui {

// One published page as the server lists it.
struct PublicLink {
    QString id;
    QString url;
};

// What the public link dialog does, without widgets: it asks whether the target is published, then
// creates or withdraws its link one action at a time. The server's list is read again before each
// action, so a link is never made twice (an earlier answer may have been lost, another window may have
// made one) and stopping withdraws every link of the target. Answers that arrive after close() are
// dropped.
class PublicLinkController final : public QObject {
    Q_OBJECT
public:
    PublicLinkController(api::ApiClient& api, QString kind, QString targetId, QObject* parent = nullptr);

    // The link shown: the first that the server lists.
    std::optional<PublicLink> link() const;
    const std::vector<PublicLink>& links() const { return m_links; }
    bool isLoading() const { return m_loading; }
    // Whether the server has told which links the target has; not after a failed first read.
    bool isKnown() const { return m_known; }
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
    using Links = std::vector<PublicLink>;

    void readLinks(std::function<void(Links)> next, std::function<void(std::exception_ptr)> failed);
    void createAfterReading(const Links& links);
    void checkAfterFailedCreate(std::exception_ptr error);
    void removeEach(Links remaining);
    void begin();
    void show(Links links);
    void fail(std::exception_ptr error);

    api::ApiClient& m_api;
    QString m_kind;
    QString m_targetId;
    // The id of the link being created, until the server shows one.
    QString m_newLinkId;
    Links m_links;
    bool m_loading = true;
    bool m_known = false;
    bool m_busy = false;
    bool m_closed = false;
    std::optional<QString> m_error;
};

} // namespace tavrik::ui
