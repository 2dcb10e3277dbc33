#include "app/MessageReportSink.h"

#include "core/CrashGuard.h"
#include "core/Product.h"
#include "ui/common/Messages.h"

#include <QCoreApplication>

namespace filora {

void MessageReportSink::report(const QString &text)
{
    m_messages.show(nullptr, Messages::Icon::Critical,
                    QCoreApplication::translate("filora::MessageReportSink", "Application Error"), text,
                    Messages::Buttons::Ok);
}

void MessageReportSink::endProgram(const QString &text)
{
    m_messages.show(nullptr, Messages::Icon::Critical, QLatin1String(productName), text, Messages::Buttons::Ok);
    // Nothing after an unexpected failure can be trusted: no destructor runs, nothing is written.
    // SQLite rolls back an unfinished transaction from its journal at the next opening.
    crashGuard::endProcess();
}

} // namespace filora
