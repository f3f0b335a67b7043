#pragma once

#include "data/db/gen/tables.h"
#include "platform/timers.h"

#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::windows {

// The logic of a note's sticky: the text follows the stored note until the user types, keystrokes are
// saved 600 ms after the last one and once more when the note closes, and a body written elsewhere is
// taken over unless the text already holds it.
class NoteStickyController final : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds saveDelay{600};
    static constexpr qsizetype maxOwnBodies = 32;

    NoteStickyController(AppServices& appServices, QString noteId, QObject* parent = nullptr);
    // Saves what the last keystrokes left unsaved.
    ~NoteStickyController() override;

    // The note as last read or written; none while loading and once it is gone from the store.
    const std::optional<db::Note>& note() const { return m_last; }
    const QString& text() const { return m_text; }
    bool loaded() const { return m_loaded; }

    // A keystroke: the text as the user left it.
    void edit(const QString& text);
    // Writes the text now when it differs from the note's body.
    void flush();
    // Writes the note with that colour, even the one it has.
    void setColor(const QString& hex);

signals:
    // The stored note was read again; its title or colour may have changed.
    void noteChanged();
    // The text was replaced from the store, not typed.
    void textReplaced();

private:
    void onNote();

    AppServices& m_appServices;
    QString m_noteId;
    std::unique_ptr<Timer> m_debounce;
    std::optional<db::Note> m_last;
    QString m_text;
    // Bodies this window wrote and the saves not yet done, so that late echoes never replace the text.
    QSet<size_t> m_ownBodies;
    int m_writesInFlight = 0;
    bool m_loaded = false;
};

} // namespace tavrik::windows
