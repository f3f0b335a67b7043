#pragma once

#include "core/providers/future_provider.h"
#include "platform/json.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavrik::ui {

class FlowLayout;
class Localization;

// A list of free-text person names as deletable chips, with an input line that suggests the people the
// user works with. It keeps no list of its own: every change goes to the callback, and the caller gives
// the new list back through setNames.
class NamesEditor final : public QWidget {
    Q_OBJECT
public:
    using People = FutureProvider<std::vector<Json>>;

    NamesEditor(People& people, Localization& localization, std::function<void(const QStringList&)> onChanged,
                std::optional<QString> hint = {}, QWidget* parent = nullptr);

    void setNames(const QStringList& names);
    const QStringList& names() const { return m_names; }
    // The input line; what is typed there but not yet added stays readable by the caller.
    QLineEdit* input() const { return m_input; }
    QStringList shownSuggestions() const;
    QPushButton* suggestionButton(int index) const;
    QToolButton* chipDeleteButton(int index) const;

private:
    void add(const QString& text);
    void remove(const QString& name);
    void rebuildChips();
    void rebuildSuggestions();
    void retranslate();

    People& m_people;
    Localization& m_localization;
    std::function<void(const QStringList&)> m_onChanged;
    std::optional<QString> m_hint;
    QStringList m_names;
    QWidget* m_chips;
    FlowLayout* m_chipLayout;
    QLineEdit* m_input;
    QWidget* m_suggestions;
    QVBoxLayout* m_suggestionLayout;
    QList<QPushButton*> m_suggestionButtons;
};

} // namespace tavrik::ui
