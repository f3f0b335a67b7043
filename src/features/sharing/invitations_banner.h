#pragma once

#include "platform/json.h"

#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

namespace tavrik {
class AppLocalizations;
class AppServices;
} // namespace tavrik

namespace tavrik::ui {

// The text of one invitation: who shared what with the user and as what.
QString invitationText(const Json& invitation, const AppLocalizations& l10n);

// The share invitations waiting for the user, each with Accept and Decline; nothing at all while there
// are none. Accepting brings the shared list or project with the next sync.
class InvitationsBanner final : public QWidget {
    Q_OBJECT
public:
    explicit InvitationsBanner(AppServices& appServices, QWidget* parent = nullptr);

    // The strips shown, in the server's order.
    std::vector<QWidget*> strips() const;

private:
    void redraw();
    QWidget* strip(const Json& invitation);
    void respond(const QString& id, bool accept);

    AppServices& m_appServices;
    std::vector<Json> m_shown;
    bool m_built = false;
};

} // namespace tavrik::ui
