#pragma once

#include <QString>

#include <stdexcept>

namespace filora {

// A failure the user is told about in plain words, as its module words it.
class PlainError : public std::runtime_error
{
public:
    explicit PlainError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

} // namespace filora
