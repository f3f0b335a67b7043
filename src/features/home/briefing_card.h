#pragma once

#include "features/home/briefing_card_state.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace tavrik {
class AppServices;
}
namespace tavrik::domain {
class BriefingProvider;
}

namespace tavrik::ui {

// The morning briefing of the active space above the main list: shown once a day for 30 minutes from
// its first showing, until dismissed; takes no room otherwise.
class BriefingCard final : public QFrame {
    Q_OBJECT
public:
    BriefingCard(AppServices& appServices, domain::BriefingProvider& briefing, QWidget* parent = nullptr);

    BriefingCardState& state() { return *m_state; }
    QStringList lines() const;
    QToolButton* dismissButton() const { return m_dismiss; }
    QPushButton* reviewButton() const { return m_review; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refresh();

    AppServices& m_appServices;
    domain::BriefingProvider& m_briefing;
    BriefingCardState* m_state;
    QLabel* m_sun;
    QLabel* m_heading;
    QToolButton* m_dismiss;
    QVBoxLayout* m_lines;
    QPushButton* m_review;
};

} // namespace tavrik::ui
