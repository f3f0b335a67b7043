#pragma once

#include <QDialog>
#include <QFuture>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace tavrik::ui {

class Localization;

// The three-page introduction of a first run. It closes with true only through "Add sample tasks";
// a click outside does not close it.
class IntroDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int pageCount = 3;

    explicit IntroDialog(Localization& localization, QWidget* parent = nullptr);

    int currentPage() const;
    void goToPage(int index);
    bool addSamples() const { return m_addSamples; }

private:
    void refresh();

    QStackedWidget* m_pages;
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
