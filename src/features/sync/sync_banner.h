#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavrik::sync {
class SyncService;
}

namespace tavrik::ui {

class Localization;

// The strip above a screen's content that reports push conflicts ("OK"), the offline state or a sync
// error ("Retry"); it takes no room otherwise.
class SyncBanner final : public QWidget {
    Q_OBJECT
public:
    SyncBanner(sync::SyncService& service, Localization& localization, QWidget* parent = nullptr);

    QString text() const;
    QString buttonText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();
    void act();

    sync::SyncService& m_service;
    Localization& m_localization;
    QLabel* m_icon;
    QLabel* m_text;
    QPushButton* m_button;
    QColor m_background;
    bool m_dismiss = false;
};

} // namespace tavrik::ui
