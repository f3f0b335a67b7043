#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

namespace tavrik {
class Providers;
}

namespace tavrik::ui {

class Router;

// The page of a route whose screen is not part of the application yet.
class EmptyPage final : public QWidget {
    Q_OBJECT
public:
    explicit EmptyPage(const QString& pattern, QWidget* parent = nullptr);
};

// "/" until the tabbed main screen exists: the title, the sync status and the sync banner.
class MainPlaceholderPage final : public QWidget {
    Q_OBJECT
public:
    explicit MainPlaceholderPage(Providers& providers, QWidget* parent = nullptr);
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
