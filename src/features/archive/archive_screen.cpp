/*
 * Builds the archive page: a title bar above a stack that shows either the empty state or the list
 * of rows. The page owns the controller and lends it to the view, which fetches its rows from it.
 * On each rowsChanged, refresh sets the texts again and picks the page of the stack.
 */
#include "features/archive/archive_screen.h"

#include "core/app_services.h"
#include "core/l10n/localization.h"
#include "features/archive/archive_controller.h"
#include "features/archive/archive_view.h"
#include "features/shared/empty_state.h"
#include "features/shared/title_bar.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace tavrik::ui {

ArchiveScreen::ArchiveScreen(AppServices& appServices, QWidget* parent)
    : QWidget(parent)
    , m_appServices(appServices)
    , m_controller(std::make_unique<ArchiveController>(appServices))
    , m_body(new QStackedWidget(this))
{
    setObjectName(QStringLiteral("archiveScreen"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new TitleBar(appServices.localizationProvider.read(), this);
    bar->addExit(this, TitleBar::Exit::back);
    m_title = bar->addTitle();
    column->addWidget(bar);

    m_empty = new EmptyState(QString(), QStringLiteral(":/assets/empty_archive.svg"), m_body);
    m_rows = new ArchiveView(*m_controller, m_body);
    m_body->addWidget(m_empty);
    m_body->addWidget(m_rows);
    column->addWidget(m_body, 1);

    // The view connected itself to this signal in its own constructor, so its rows are already
    // renewed when refresh runs.
    connect(m_controller.get(), &ArchiveController::rowsChanged, this, &ArchiveScreen::refresh);
    refresh();
}

// Defined here because unique_ptr needs the complete ArchiveController to delete it.
ArchiveScreen::~ArchiveScreen() = default;

void ArchiveScreen::refresh()
{
    m_title->setText(m_controller->l10n().archiveTitle());
    m_empty->setMessage(m_controller->l10n().archiveEmpty());
    m_body->setCurrentWidget(m_controller->isEmpty() ? static_cast<QWidget*>(m_empty) : m_rows);
}

} // namespace tavrik::ui
