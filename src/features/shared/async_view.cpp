/*
 * Stacks a loading, an error and a data page and keeps m_state in step with the one on top.
 * Switching changes nothing inside the pages, so the states may follow each other in any order.
 */
#include "features/shared/async_view.h"

#include "features/shared/progress_circle.h"

#include <QVBoxLayout>

namespace tavrik::ui {

BusyPage::BusyPage(int circleSize, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new ProgressCircle(circleSize, this), 0, Qt::AlignCenter);
}

AsyncView::AsyncView(QWidget* dataView, QWidget* errorView, QWidget* parent)
    : QStackedWidget(parent)
    , m_loading(new BusyPage(28, this))
    , m_error(errorView)
    , m_data(dataView)
{
    // Adding a page makes the stack its parent, so the views passed in are deleted with it.
    addWidget(m_loading);
    addWidget(m_error);
    addWidget(m_data);
    showLoading();
}

void AsyncView::showLoading()
{
    m_state = State::loading;
    setCurrentWidget(m_loading);
}

void AsyncView::showError()
{
    m_state = State::error;
    setCurrentWidget(m_error);
}

void AsyncView::showData()
{
    m_state = State::data;
    setCurrentWidget(m_data);
}

} // namespace tavrik::ui
