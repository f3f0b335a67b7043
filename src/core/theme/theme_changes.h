#pragma once

#include <QObject>

namespace tavrik::ui {

// Tells views that read colours from AppColors that the palette was replaced, so they can read them
// again; the themed frame announces every change after applying it.
class ThemeChanges final : public QObject {
    Q_OBJECT
public:
    static ThemeChanges& instance();

signals:
    void changed();

private:
    ThemeChanges() = default;
};

} // namespace tavrik::ui
