#pragma once

#include "features/motion/confetti.h"
#include "features/shared/frame_ticker.h"

#include <QWidget>

#include <vector>

namespace tavrik::ui {

// A 3.2-second burst of confetti from the bottom corners and centre, with an optional message card in
// the middle. It lets every mouse event through to the views below. Under reduced animation it shows
// nothing and finishes at once.
class ConfettiBurst final : public QWidget {
    Q_OBJECT
public:
    ConfettiBurst(std::optional<QString> message, std::function<void()> onDone, int pieceCount,
                  QWidget* parent = nullptr);

    const std::optional<QString>& message() const { return m_message; }
    const std::vector<ConfettiPiece>& pieces() const { return m_pieces; }
    // Seconds into the burst.
    double time() const { return m_t; }
    bool isFinished() const { return m_finished; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void begin();
    void tick(std::chrono::milliseconds elapsed);
    void finish();
    void paintPieces(QPainter& painter, double opacity);
    void paintCard(QPainter& painter, double opacity);

    std::optional<QString> m_message;
    std::function<void()> m_onDone;
    std::vector<ConfettiPiece> m_pieces;
    ReducedMotion* m_reducedMotion;
    FrameTicker m_ticker;
    double m_t = 0;
    bool m_finished = false;
};

} // namespace tavrik::ui
