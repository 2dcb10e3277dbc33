/*
 * Converts between a TagMatch and its written name, both ways through one table, so the two
 * directions agree.
 */
#include "core/TagMatch.h"

#include <array>
#include <utility>

namespace filora {

namespace {

// Each enum value needs a row here, or tagMatchName runs into Q_UNREACHABLE.
constexpr std::array names{std::pair{TagMatch::Any, "any"}, std::pair{TagMatch::All, "all"},
                           std::pair{TagMatch::None, "none"}};

} // namespace

QString tagMatchName(TagMatch match)
{
    for (const auto &[each, name] : names) {
        if (each == match)
            return QLatin1String(name);
    }
    Q_UNREACHABLE();
}

std::optional<TagMatch> tagMatchNamed(const QString &name)
{
    for (const auto &[each, written] : names) {
        if (name == QLatin1String(written))
            return each;
    }
    return std::nullopt;
}

} // namespace filora
