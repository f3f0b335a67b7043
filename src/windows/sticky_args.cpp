#include "windows/sticky_args.h"

#include <nlohmann/json.hpp>

namespace tavrik::windows {

QString StickyArgs::key() const
{
    return id ? kind + u':' + *id : kind;
}

QString StickyArgs::encode() const
{
    nlohmann::ordered_json wire;
    wire["sticky"] = true;
    wire["kind"] = kind.toStdString();
    wire["id"] = id ? nlohmann::ordered_json(id->toStdString()) : nlohmann::ordered_json(nullptr);
    return QString::fromStdString(wire.dump());
}

std::optional<StickyArgs> StickyArgs::parse(const QString& text)
{
    const auto wire = nlohmann::ordered_json::parse(text.toStdString(), nullptr, false);
    if (!wire.is_object())
        return std::nullopt;
    const auto sticky = wire.find("sticky");
    const auto kind = wire.find("kind");
    if (sticky == wire.end() || !sticky->is_boolean() || !sticky->get<bool>())
        return std::nullopt;
    if (kind == wire.end() || !kind->is_string())
        return std::nullopt;
    StickyArgs args{.kind = QString::fromStdString(kind->get<std::string>())};
    const auto id = wire.find("id");
    if (id != wire.end() && !id->is_null()) {
        if (!id->is_string())
            return std::nullopt;
        args.id = QString::fromStdString(id->get<std::string>());
    }
    return args;
}

StickyArgs StickyArgs::fromKey(const QString& key)
{
    const qsizetype colon = key.indexOf(u':');
    if (colon < 0)
        return {.kind = key};
    return {.kind = key.left(colon), .id = key.mid(colon + 1)};
}

} // namespace tavrik::windows
