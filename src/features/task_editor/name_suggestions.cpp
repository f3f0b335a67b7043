/*
 * Finds people matching the typed text with one pass over the list, stopping as soon as enough
 * names are collected.
 */
#include "features/task_editor/name_suggestions.h"

namespace tavrik::ui {

namespace {

constexpr int maxNameSuggestions = 4;

QString textField(const Json& person, const char* key)
{
    // A missing key or a value that is not a string gives an empty string, so an incomplete record
    // is still searched by its other fields.
    const auto found = person.find(key);
    return found != person.end() && found->is_string() ? QString::fromStdString(found->get<std::string>())
                                                       : QString();
}

} // namespace

QStringList suggestNames(const std::vector<Json>& people, const QStringList& chosen, const QString& typed)
{
    const QString query = typed.trimmed().toLower();
    QStringList names;
    // Every string contains the empty string, so without this a blank input would suggest
    // everybody.
    if (query.isEmpty())
        return names;
    for (const Json& person : people) {
        if (!person.is_object())
            continue;
        const QString name = textField(person, "name");
        // A person without a name is left out even if the e-mail would match, since the name is
        // what gets suggested. The comparison with the chosen names is exact, case included.
        if (name.isEmpty() || chosen.contains(name))
            continue;
        const QString haystack =
            QStringList{name, textField(person, "username"), textField(person, "email")}.join(
                QLatin1Char(' '));
        if (!haystack.toLower().contains(query))
            continue;
        names << name;
        if (names.size() == maxNameSuggestions)
            break;
    }
    return names;
}

} // namespace tavrik::ui
