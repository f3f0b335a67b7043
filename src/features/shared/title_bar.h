#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tavrik {
class AppLocalizations;
}

namespace tavrik::ui {

class Localization;

// The top bar of every page, and the title row of the dialogs that have one: a leading control, the
// title, then the page's own parts. Layouts keep their left and right margins as given, so the bar
// swaps them itself: the leading gap stays at the leading end in a right-to-left layout. What it
// writes itself (the title it was given, the tips of its buttons) follows a change of language.
class TitleBar final : public QWidget {
    Q_OBJECT
public:
    struct Gaps {
        int leading = 8;
        int trailing = 4;
        int vertical = 6;
    };
    enum class Exit {
        // A pushed page: an arrow back, pointing the way the layout reads.
        back,
        // A page in a detail pane: a close button.
        paneClose,
    };
    using Text = std::function<QString(const AppLocalizations& l10n)>;

    TitleBar(Localization& localization, QWidget* parent, Gaps gaps);
    TitleBar(Localization& localization, QWidget* parent);

    QHBoxLayout* row() const { return m_row; }

    // A button that closes the page (closeDetail), made without being placed: a pane's close button
    // ends the bar, where the page puts it.
    QToolButton* exitButton(QWidget* page, Exit exit);
    QToolButton* addExit(QWidget* page, Exit exit);
    // The drawer's menu button.
    QToolButton* addMenu();
    // The bold plain title that takes the free width; with a text, kept in the interface language.
    QLabel* addTitle(Text text = {});
    void setTitle(const QString& title);
    QString title() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void placeMargins();
    // Runs now and at every change of language, for as long as the widget lives.
    void follow(QWidget* widget, std::function<void(const AppLocalizations&)> apply);

    Localization& m_localization;
    Gaps m_gaps;
    QHBoxLayout* m_row;
    QLabel* m_title = nullptr;
};

} // namespace tavrik::ui
