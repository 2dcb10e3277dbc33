#pragma once

#include <QString>

#include <optional>

namespace filora {

// How a search by tags treats its tags: a document is found when it carries at least one of
// them, every one of them, or none of them. With no tags every way finds nothing.
enum class TagMatch { Any, All, None };

// The name a match goes by where it is written down: "any", "all", "none".
QString tagMatchName(TagMatch match);
// The match of such a name, exactly as written; none for any other text.
std::optional<TagMatch> tagMatchNamed(const QString &name);

} // namespace filora
