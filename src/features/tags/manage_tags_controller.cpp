/*
 * Filters the tag manager's requests and passes them to a set of replaceable functions; the
 * resulting list comes back through the tags provider, whose change signal is passed on.
 */
#include "features/tags/manage_tags_controller.h"

#include "core/app_services.h"
#include "data/repository/repository.h"

namespace tavrik::ui {

ManageTagsController::Services ManageTagsController::servicesOf(AppServices& appServices)
{
    Services services;
    services.tags = &appServices.tagsProvider;
    // The outer functions keep a reference to appServices, which must outlive them. The inner ones
    // copy their arguments, so they do not depend on the caller's. The empty continuation drops
    // the created tag to give a QFuture<void>.
    services.createTag = [&appServices](const QString& name) {
        return appServices.write([name](repo::Repository& repository) { return repository.createTag(name); })
            .then([](const db::Tag&) {});
    };
    services.renameTag = [&appServices](const db::Tag& tag, const QString& name) {
        return appServices.write(
            [tag, name](repo::Repository& repository) { return repository.renameTag(tag, name); });
    };
    services.deleteTag = [&appServices](const db::Tag& tag) {
        return appServices.write([tag](repo::Repository& repository) { return repository.deleteTag(tag); });
    };
    return services;
}

ManageTagsController::ManageTagsController(Services services, QObject* parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    // Uses the member because the parameter has been moved from; tags must not be null.
    connect(m_services.tags, &ProviderNotifier::changed, this, &ManageTagsController::changed);
}

std::vector<db::Tag> ManageTagsController::tags() const
{
    const auto& value = m_services.tags->value();
    return value.data.value_or(std::vector<db::Tag>{});
}

void ManageTagsController::create(const std::optional<QString>& name)
{
    if (name && !name->trimmed().isEmpty())
        m_services.createTag(name->trimmed());
}

void ManageTagsController::rename(const db::Tag& tag, const std::optional<QString>& name)
{
    // Compares after trimming, so " work " for a tag named "work" writes nothing.
    if (name && !name->trimmed().isEmpty() && name->trimmed() != tag.name)
        m_services.renameTag(tag, name->trimmed());
}

void ManageTagsController::remove(const db::Tag& tag)
{
    m_services.deleteTag(tag);
}

} // namespace tavrik::ui
