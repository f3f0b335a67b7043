/*
 * Decides whether a raw version record offers an update, and builds it if so. The helpers treat an
 * absent or null member as empty or 0 and throw on a text or build of the wrong type;
 * appUpdateFrom() reads the build and the download first and returns none as soon as one rules the
 * update out.
 */
#include "data/update/app_update.h"

#include "platform/json.h"

#include <cmath>
#include <stdexcept>

namespace tavrik::update {

namespace {

const Json* member(const Json& object, const char* name)
{
    const auto found = object.find(name);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

QString textOf(const Json& object, const char* name)
{
    const Json* value = member(object, name);
    if (!value)
        return {};
    if (!value->is_string())
        throw std::runtime_error(std::string("\"") + name + "\" is not a text");
    return QString::fromStdString(value->get<std::string>());
}

qint64 buildOf(const Json& record)
{
    const Json* value = member(record, "build");
    if (!value)
        return 0;
    if (!value->is_number())
        throw std::runtime_error("\"build\" is not a number");
    const double build = std::trunc(value->get<double>());
    // Below 2^53, about 9.007e15, a double holds every whole number exactly; a build of 12.9 has
    // become 12 by now.
    if (!std::isfinite(build) || std::abs(build) > 9e15)
        throw std::runtime_error("\"build\" is out of range");
    return static_cast<qint64>(build);
}

} // namespace

std::optional<AppUpdate> appUpdateFrom(const QByteArray& record, qint64 localBuild)
{
    // The last argument makes broken JSON a discarded value instead of an exception, and
    // is_object() is false for that.
    const Json json = Json::parse(record.toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const qint64 build = buildOf(json);
    const Json* download = member(json, platformMember);
    // An equal build is no update: with 7 running, 7 gives none and 8 goes on.
    if (localBuild >= build || !download || !download->is_object())
        return std::nullopt;
    const QString zipUrl = textOf(*download, "url");
    const QString sha256 = textOf(*download, "sha256").trimmed();
    // An archive that cannot be checked is never installed, so it is not offered either.
    if (zipUrl.isEmpty() || sha256.isEmpty())
        return std::nullopt;
    return AppUpdate{.version = textOf(json, "version"),
                     .build = build,
                     .notes = textOf(json, "notes"),
                     .zipUrl = zipUrl,
                     .sha256 = sha256};
}

} // namespace tavrik::update
