#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace tavrik {
class AppLocalizations;
class Providers;
} // namespace tavrik

namespace tavrik::ui {

using TitleText = std::function<QString(const AppLocalizations& l10n)>;

// The title of a route's page, by its pattern.
QString routeTitle(const QString& pattern, const AppLocalizations& l10n);

// A tab of the main screen whose own screen comes later: the menu button, the title and the title-bar
// actions above a short note.
class TabPlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    TabPlaceholderPage(Providers& providers, TitleText title, bool withSync, QWidget* parent = nullptr);
    QString title() const;

private:
    void refresh();

    Providers& m_providers;
    TitleText m_title;
    QLabel* m_titleLabel;
    QLabel* m_note;
};

// A page whose screen comes later: a way back (or, in a detail pane, a close button) and its title.
class RoutePlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    RoutePlaceholderPage(Providers& providers, TitleText title, bool inDetailPane, QWidget* parent = nullptr);
    QString title() const;

private:
    void refresh();

    Providers& m_providers;
    TitleText m_title;
    QLabel* m_titleLabel;
    QLabel* m_note;
};

// A path that matches no route: a short text and a way back to "/".
class NotFoundPage final : public QWidget {
    Q_OBJECT
public:
    NotFoundPage(Providers& providers, QWidget* parent = nullptr);

private:
    void refresh();

    Providers& m_providers;
    QLabel* m_text;
    QPushButton* m_home;
};

} // namespace tavrik::ui
