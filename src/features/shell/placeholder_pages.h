#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

using TitleText = std::function<QString(const AppLocalizations& l10n)>;

// The title of a route's page, by its pattern.
QString routeTitle(const QString& pattern, const AppLocalizations& l10n);

// A page whose own screen comes later: a title bar with its leading control and the title, above a
// short note.
class PlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    enum class Leading {
        // A tab of the main screen: the drawer's menu button; the bar ends with the title-bar actions
        // (the sync label only when withSync) and the sync banner sits under it.
        menu,
        // A pushed page: a way back.
        back,
        // A page in a detail pane: a close button.
        paneClose,
    };

    PlaceholderPage(AppServices& providers, TitleText title, Leading leading, bool withSync = true,
                    QWidget* parent = nullptr);
    QString title() const;

private:
    void refresh();

    AppServices& m_providers;
    TitleText m_title;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_note;
};

// A path that matches no route: a short text and a way back to "/".
class NotFoundPage final : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(AppServices& providers, QWidget* parent = nullptr);

private:
    void refresh();

    AppServices& m_providers;
    QLabel* m_text;
    QPushButton* m_home;
};

} // namespace tavrik::ui
