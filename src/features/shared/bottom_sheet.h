#pragma once

#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>

class QFrame;

namespace tavrik::ui {

// A panel over the dimmed window: one that slides up from the bottom edge, or a card in the middle for
// a short question. Esc and a click outside the panel close it; closed() is emitted once whichever way it
// goes, and the sheet then deletes itself. What the sheet gives back is up to its content. While open,
// Tab goes round the sheet's own controls only; closing gives the keyboard back to the widget that had it.
class BottomSheet final : public QWidget {
    Q_OBJECT
public:
    enum class Placement { bottom, centre };

    // heightFraction: the share of the window's height a bottom panel takes; 0 fits the content, as a
    // centred card always does.
    BottomSheet(QWidget* anyWidgetOfWindow, QWidget* content, double heightFraction = 0.0,
                Placement placement = Placement::bottom);

    void open();
    void closeSheet();
    QWidget* content() const { return m_content; }
    QFrame* panel() const { return m_panel; }

    // The sheet open over the window of that widget, if any.
    static BottomSheet* openOver(QWidget* anyWidgetOfWindow);

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRect panelRect() const;

    QPointer<QWidget> m_host;
    QPointer<QWidget> m_focusBefore;
    QFrame* m_panel;
    QWidget* m_content;
    double m_heightFraction;
    Placement m_placement;
    QPropertyAnimation m_slide;
    bool m_closing = false;
};

} // namespace tavrik::ui
