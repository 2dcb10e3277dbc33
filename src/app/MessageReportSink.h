#pragma once

#include "core/Guard.h"

namespace filora {

class Messages;

// Shows the error reports through the messages seam and ends the program after the last one.
class MessageReportSink : public ReportSink
{
public:
    explicit MessageReportSink(Messages &messages)
        : m_messages(messages)
    {
    }
    void report(const QString &text) override;
    void endProgram(const QString &text) override;

private:
    Messages &m_messages;
};

} // namespace filora
