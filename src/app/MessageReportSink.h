#pragma once

#include "core/Guard.h"

namespace filora {

// Shows the error reports through the messages seam and ends the program after the last one.
class MessageReportSink : public ReportSink
{
public:
    void report(const QString &text) override;
    void endProgram(const QString &text) override;
};

} // namespace filora
