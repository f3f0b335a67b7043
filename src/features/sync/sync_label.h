#pragma once

#include <QLabel>

namespace tavrik::sync {
class SyncService;
}

namespace tavrik::ui {

class Localization;

// The short sync status among the tab bar's actions; a click syncs at once.
class SyncLabel final : public QLabel {
    Q_OBJECT
public:
    SyncLabel(sync::SyncService& service, Localization& localization, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void refresh();

    sync::SyncService& m_service;
    Localization& m_localization;
};

} // namespace tavrik::ui
