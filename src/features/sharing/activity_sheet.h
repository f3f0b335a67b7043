#pragma once

#include "features/shared/activity_line.h"
#include "platform/json.h"

#include <QFuture>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}

namespace tavrik::ui {

class BidiText;
class ProgressCircle;

// The server's recent changes to one shared list or project, in a bottom sheet; give exactly one of the
// two ids. Completes when the sheet closes.
QFuture<void> showActivitySheet(QWidget* context, AppServices& appServices, const QString& name,
                                const std::optional<QString>& listId,
                                const std::optional<QString>& projectId);

// The outline beside an entry of the sheet, chosen by what the entry tells.
const char* sharedActivityShape(ActivityKind kind);

// The content of the activity sheet: it asks the server when it is made and shows how that went.
class ActivitySheet final : public QWidget {
    Q_OBJECT
public:
    ActivitySheet(AppServices& appServices, const QString& name, const std::optional<QString>& listId,
                  const std::optional<QString>& projectId, QWidget* parent = nullptr);

    BidiText* title() const { return m_title; }
    ProgressCircle* spinner() const { return m_spinner; }
    QLabel* message() const { return m_message; }
    QWidget* rows() const { return m_rows; }

private:
    void show(const std::vector<Json>& entries);
    void fail(const QString& error);

    AppServices& m_appServices;
    BidiText* m_title;
    ProgressCircle* m_spinner;
    QLabel* m_message;
    QWidget* m_rows;
};

} // namespace tavrik::ui
