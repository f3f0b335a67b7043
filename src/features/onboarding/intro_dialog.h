#pragma once

#include <QDialog>
#include <QFuture>

class QLabel;
class QPushButton;

namespace tavrik::ui {

class Localization;
class SwipePages;

// The three-page introduction of a first run: its pages follow a drag with the mouse, and "Next" moves
// them on. It closes with true only through "Add sample tasks"; a click outside does not close it.
class IntroDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int pageCount = 3;

    explicit IntroDialog(Localization& localization, QWidget* parent = nullptr);

    int currentPage() const;
    // Moves to the page with the pages' ease-out.
    void goToPage(int index);
    SwipePages* pages() const { return m_pages; }
    bool addSamples() const { return m_addSamples; }

private:
    void refresh();

    SwipePages* m_pages;
    QList<QLabel*> m_dots;
    QPushButton* m_skip;
    QPushButton* m_next;
    QPushButton* m_start;
    QPushButton* m_addSamplesButton;
    bool m_addSamples = false;
};

// Opens the introduction without blocking; its answer once it closes.
QFuture<bool> showIntroDialog(QWidget* parent, Localization& localization);

} // namespace tavrik::ui
