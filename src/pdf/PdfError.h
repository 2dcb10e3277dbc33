#pragma once

#include <QString>

#include <stdexcept>

namespace filora {

// Why a page could not be stored or the document not be written, in plain words.
class PdfError : public std::runtime_error
{
public:
    explicit PdfError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

} // namespace filora
