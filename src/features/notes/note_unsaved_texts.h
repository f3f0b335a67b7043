#pragma once

#include "data/sync/kept_changes.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <optional>

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

// The note texts of one window whose save failed after the page that typed them had closed. Page saves
// go through here, so that the answer of a save reaches someone even when the page is gone by then:
// the page while it lives, else this keeper, which keeps the text, says so on the window and hands the
// text to the next page of that note as unsaved text, for its autosave to write again.
// Kept texts are stored, so that they outlive a crash or a quit, with the account's unsent changes: a
// lost sign-in keeps them for the same account, another account discards them with those changes. They
// are also held here, for this sign-in only, for when the store refuses them too.
class UnsavedNoteTexts final : public QObject {
    Q_OBJECT
public:
    // A JSON object from note id to kept text.
    static constexpr const char* storageKey = sync::unsavedNoteTextsKey;

    // The keeper of the window's container, made on first use.
    static UnsavedNoteTexts& of(AppServices& appServices);

    // Writes the note's body; saved or failed runs while the writer lives.
    void save(const QString& noteId, const QString& body, QObject* writer, std::function<void()> saved,
              std::function<void()> failed);
    // The kept text of the note, handed over once.
    QFuture<std::optional<QString>> take(const QString& noteId);
    // Where a failure is told once its page has closed.
    void setWindow(QWidget* window) { m_window = window; }

private:
    explicit UnsavedNoteTexts(AppServices& appServices);
    void keep(const QString& noteId, const QString& body, const std::exception_ptr& error);

    AppServices& m_appServices;
    QHash<QString, QString> m_held;
    QPointer<QWidget> m_window;
};

} // namespace tavrik::ui
