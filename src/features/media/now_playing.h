#pragma once

#include "features/media/media_player.h"

#include <QWidget>

#include <optional>

class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace tavrik::ui {

class BidiText;
class Localization;

// "m:ss": whole minutes (not limited to 59, not padded), then seconds padded to two digits; none reads
// as the placeholder "–:––".
QString formatPlayTime(std::optional<qint64> ms);

// The thin transport strip of the window's media player: back 10 seconds, play or pause, forward 10
// seconds, the title over the position slider with its times, and stop. Takes no space while nothing is
// current.
class NowPlayingBar final : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 58;

    NowPlayingBar(MediaPlayer& player, Localization& localization, bool atTop, QWidget* parent = nullptr);

    bool atTop() const { return m_atTop; }
    void setAtTop(bool atTop);

    QToolButton* backButton() const { return m_back; }
    QToolButton* playButton() const { return m_play; }
    QToolButton* forwardButton() const { return m_forward; }
    QToolButton* stopButton() const { return m_stop; }
    QSlider* slider() const { return m_slider; }
    QString titleText() const;
    QString positionText() const;
    QString durationText() const;
    bool showsSpinner() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followCurrent();
    void refreshTexts();
    void refreshPlayButton();
    void refreshProgress();

    MediaPlayer& m_player;
    Localization& m_localization;
    bool m_atTop;
    QToolButton* m_back;
    QStackedWidget* m_playStack;
    QToolButton* m_play;
    QToolButton* m_forward;
    BidiText* m_title;
    QLabel* m_position;
    QSlider* m_slider;
    QLabel* m_duration;
    QToolButton* m_stop;
};

// Keeps the now-playing bar on every screen: above the child in windows narrower than 760 logical
// pixels, below it otherwise.
class NowPlayingScope final : public QWidget {
    Q_OBJECT
public:
    static constexpr int topBelowWidth = 760;

    NowPlayingScope(MediaPlayer& player, Localization& localization, QWidget* child,
                    QWidget* parent = nullptr);

    // The bar, made now if nothing has played yet.
    NowPlayingBar* bar();
    QWidget* child() const { return m_child; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(bool atTop);

    MediaPlayer& m_player;
    Localization& m_localization;
    NowPlayingBar* m_bar = nullptr;
    QWidget* m_child;
};

} // namespace tavrik::ui
