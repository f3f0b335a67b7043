#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QAbstractButton;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// Starts reading texts aloud through the window's read-aloud player, or stops it. Every such button
// shows the same state, since the window has one player.
class ReadAloudButton final : public QWidget {
    Q_OBJECT
public:
    // texts is called at the moment of the tap; asBarButton draws it as a section bar's button.
    ReadAloudButton(AppServices& appServices, std::function<QStringList()> texts, bool asBarButton = false,
                    QWidget* parent = nullptr);

    QAbstractButton* button() const { return m_button; }

private:
    void rebuild();
    void onTap();

    AppServices& m_appServices;
    std::function<QStringList()> m_texts;
    bool m_asBarButton;
    QAbstractButton* m_button = nullptr;
};

} // namespace tavrik::ui
