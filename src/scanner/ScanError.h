#pragma once

#include <QString>

#include <stdexcept>

namespace filora {

// A scanning failure the user is told about in plain words ("Document feeder jammed.").
class ScanError : public std::runtime_error
{
public:
    explicit ScanError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

} // namespace filora
