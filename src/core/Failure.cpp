/*
 * Builds the exception that carries a failure's number, description, source and line, and throws
 * it with the line of the code that called fail().
 */
#include "core/Failure.h"

#include <QCoreApplication>

namespace filora {

// m_what is built from the members, as the parameters are moved from by then, and so must stay
// declared after them. It reads like "Out of memory (7)".
Failure::Failure(qint32 number, QString description, QString source, int line)
    : m_number(number)
    , m_description(std::move(description))
    , m_source(std::move(source))
    , m_line(line)
    , m_what(QStringLiteral("%1 (%2)").arg(m_description).arg(m_number).toUtf8())
{
}

Failure Failure::passedOn(const QString &source)
{
    // Without a line, line() is 0 and the next report falls back to its guard's line.
    return Failure(passedOnNumber, genericDescription(), source);
}

QString Failure::genericDescription()
{
    return QCoreApplication::translate("filora::Failure", "Application-defined or object-defined error");
}

void fail(qint32 number, const QString &description, const QString &source, std::source_location where)
{
    throw Failure(number, description, source, static_cast<int>(where.line()));
}

} // namespace filora
