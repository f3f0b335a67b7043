#pragma once

#include <QWidget>

class QLabel;

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

// The top bar of a main-screen tab: the drawer's menu button, the title and the title-bar actions.
class TabTitleBar final : public QWidget {
    Q_OBJECT
public:
    TabTitleBar(Providers& providers, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void placeMargins();

    QLabel* m_title;
};

} // namespace tavrik::ui
