#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavrik {
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// A path that matches no route: a short text and a way back to "/".
class NotFoundPage final : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(AppServices& appServices, QWidget* parent = nullptr);

private:
    void refresh();

    AppServices& m_appServices;
    QLabel* m_text;
    QPushButton* m_home;
};

} // namespace tavrik::ui
