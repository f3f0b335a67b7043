#include "features/shared/refresh_button.h"

#include "features/shared/progress_circle.h"
#include "features/shared/section_bar.h"

#include <QAbstractButton>
#include <QHBoxLayout>

namespace tavrik::ui {

RefreshButton::RefreshButton(const QString& label, Run run, QWidget* parent, QAbstractButton* button)
    : QWidget(parent)
    , m_run(std::move(run))
    , m_button(button ? button
                      : new BarButton(
                            Icon::sync, label, [this] { refresh(); }, false, this))
    , m_circle(new ProgressCircle(16, this))
{
    if (button) {
        button->setParent(this);
        connect(button, &QAbstractButton::clicked, this, &RefreshButton::refresh);
        setLabel(label);
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_button);
    row->addWidget(m_circle, 0, Qt::AlignCenter);
    setFixedSize(m_button->sizeHint());
    setBusy(false);
}

void RefreshButton::setLabel(const QString& label)
{
    m_button->setToolTip(label);
    m_button->setAccessibleName(label);
}

void RefreshButton::refresh()
{
    if (m_busy) {
        // The running sync only takes note of one more run; the circle already turns for it.
        m_run();
        return;
    }
    setBusy(true);
    // The sync reports its failures through its state, which the sync banner shows.
    m_run().then(this, [this] { setBusy(false); }).onFailed(this, [this] { setBusy(false); });
}

void RefreshButton::setBusy(bool busy)
{
    m_busy = busy;
    m_button->setVisible(!busy);
    m_circle->setVisible(busy);
}

} // namespace tavrik::ui
