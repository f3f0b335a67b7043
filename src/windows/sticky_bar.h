#pragma once

#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::windows {

// The coloured bar atop every sticky note: its title, an optional trailing part, and the buttons that
// show the main window, pin the note on top and close it. The whole bar drags the window.
class StickyBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int height = 36;

    struct Actions {
        std::function<void()> openApp;
        std::function<void()> togglePin;
        std::function<void()> close;
    };

    StickyBar(Actions actions, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    // "#" and six hexadecimal digits.
    void setColor(const std::optional<QString>& hex);
    void setPinned(bool pinned);
    // Shown after the title; the bar takes it over. Null removes it.
    void setTrailing(QWidget* trailing);
    void retranslate(const AppLocalizations& l10n);

    QLabel* titleLabel() const { return m_title; }
    QToolButton* openAppButton() const { return m_openApp; }
    QToolButton* pinButton() const { return m_pin; }
    QToolButton* closeButton() const { return m_close; }
    bool pinned() const { return m_pinned; }

protected:
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void elideTitle();
    void paintPin();

    Actions m_actions;
    QHBoxLayout* m_row;
    QLabel* m_title;
    QWidget* m_trailing = nullptr;
    QToolButton* m_openApp;
    QToolButton* m_pin;
    QToolButton* m_close;
    QString m_fullTitle;
    QString m_pinTip;
    QString m_unpinTip;
    QColor m_color;
    bool m_pinned = true;
    // Where the pointer took the window, while the bar moves it itself (no system move offered).
    std::optional<QPoint> m_grab;
};

} // namespace tavrik::windows
