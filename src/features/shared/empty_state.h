#pragma once

#include <QWidget>

class QLabel;

namespace tavrik::ui {

// The centred illustration and message of an empty screen or pane. The illustration takes 45% of the
// height, at most 220, and is left out when that comes to 60 or less.
class EmptyState final : public QWidget {
    Q_OBJECT
public:
    EmptyState(const QString& message, const QString& asset, QWidget* parent = nullptr);

    static int illustrationSize(int availableHeight);
    void setMessage(const QString& message);
    QLabel* messageLabel() const { return m_message; }
    bool showsIllustration() const { return illustrationSize(height()) > 60; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QString m_asset;
    QLabel* m_message;
};

} // namespace tavrik::ui
