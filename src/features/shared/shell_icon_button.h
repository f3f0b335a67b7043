#pragma once

#include <QToolButton>

namespace tavrik::ui {

// A flat icon button whose one-colour icon follows the palette's text colour.
class ShellIconButton : public QToolButton {
    Q_OBJECT
public:
    // A mirrored icon points the other way in a right-to-left layout (a back arrow).
    explicit ShellIconButton(QString iconPath, QWidget* parent = nullptr, bool mirrored = false);

protected:
    void changeEvent(QEvent* event) override;

private:
    void tint();

    QString m_iconPath;
    bool m_mirrored;
};

// The icon of a one-colour SVG in the given colour, at 24 logical pixels.
QIcon tintedQIcon(const QString& iconPath, const QColor& color, qreal devicePixelRatio);

} // namespace tavrik::ui
