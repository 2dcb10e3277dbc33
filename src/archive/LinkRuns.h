#pragma once

#include <QString>

#include <span>

namespace filora {

// Links as runs of consecutive numbers, written as one JSON array of [first, last] pairs in
// ascending order: a statement takes any number of links as one value, and links filed one
// after the other as one pair. Each link is in one run, whatever the order and repeats given.
QString linkRunsJson(std::span<const qint32> links);

} // namespace filora
