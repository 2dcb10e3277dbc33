#pragma once

#include <QString>

#include <exception>
#include <source_location>

namespace filora {

// An unexpected failure: what the error report shows and passes up the chain of callers.
class Failure : public std::exception
{
public:
    // The number every caller on the chain reports once the first report has been shown.
    static constexpr qint32 passedOnNumber = 65535;

    Failure(qint32 number, QString description, QString source = {}, int line = 0);

    qint32 number() const { return m_number; }
    const QString &description() const { return m_description; }
    const QString &source() const { return m_source; }
    // Source line where the failure was raised; 0 when not known.
    int line() const { return m_line; }

    const char *what() const noexcept override { return m_what.constData(); }

    // The failure a procedure hands to its caller after its own report.
    static Failure passedOn(const QString &source);
    // The description of a failure that carries only a number.
    static QString genericDescription();

private:
    qint32 m_number;
    QString m_description;
    QString m_source;
    int m_line;
    QByteArray m_what;
};

// Raises a failure at the caller's line.
[[noreturn]] void fail(qint32 number, const QString &description, const QString &source = {},
                       std::source_location where = std::source_location::current());

} // namespace filora
