#include "features/shared/async_view.h"

#include "features/shared/progress_circle.h"

#include <QVBoxLayout>

namespace tavrik::ui {

AsyncView::AsyncView(QWidget* dataView, QWidget* errorView, QWidget* parent)
    : QStackedWidget(parent)
    , m_loading(new QWidget(this))
    , m_error(errorView)
    , m_data(dataView)
{
    auto* layout = new QVBoxLayout(m_loading);
    layout->addWidget(new ProgressCircle(28, m_loading), 0, Qt::AlignCenter);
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
