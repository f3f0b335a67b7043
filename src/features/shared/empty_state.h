#pragma once

#include <QWidget>

class QLabel;

namespace tavrik::ui {

class AnimatedSvg;

// The centred illustration and message of an empty screen or pane. The illustration takes 45% of the
// height, at most 220, and is left out when that comes to 60 or less.
class EmptyState final : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& message, const QString& asset, QWidget* parent = nullptr);

    static int illustrationSize(int availableHeight);
    void setMessage(const QString& message);
    QLabel* messageLabel() const { return m_message; }
    AnimatedSvg* illustration() const { return m_art; }
    bool showsIllustration() const { return illustrationSize(height()) > 60; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    AnimatedSvg* m_art;
    QLabel* m_message;
};

} // namespace tavrik::ui
