#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace filora {

// Why an archive operation was refused, in a sentence for the user.
struct Problem
{
    enum class Kind {
        NotFound,       // the document or tag is gone (another program may have deleted it)
        Duplicate,      // a tag of that name exists
        InUse,          // a tag that documents carry
        Invalid,        // the request itself cannot be met (no tag, an empty name)
        OutsideArchive, // a path that resolves outside the data folder
        Disk,           // a full disk, a read-only folder, an I/O error
        Busy,           // another program holds the database too long
        Stopped,        // the caller stopped a long operation midway
    };
    Kind kind;
    QString message;
};

// A value, or the Problem that kept the operation from happening.
template <class T>
class [[nodiscard]] Outcome
{
public:
    Outcome(T value)
        : m_state(std::move(value))
    {
    }
    Outcome(Problem problem)
        : m_state(std::move(problem))
    {
    }
    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }
    const T &value() const { return std::get<T>(m_state); }
    const T &operator*() const { return value(); }
    const T *operator->() const { return &value(); }
    const Problem &problem() const { return std::get<Problem>(m_state); }

private:
    std::variant<T, Problem> m_state;
};

template <>
class [[nodiscard]] Outcome<void>
{
public:
    Outcome() = default;
    Outcome(Problem problem)
        : m_problem(std::move(problem))
    {
    }
    bool ok() const { return !m_problem; }
    explicit operator bool() const { return ok(); }
    const Problem &problem() const { return *m_problem; }

private:
    std::optional<Problem> m_problem;
};

} // namespace filora
