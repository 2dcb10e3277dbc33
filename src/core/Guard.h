#pragma once

#include "core/Failure.h"

#include <QString>

#include <csetjmp>
#include <new>
#include <source_location>
#include <type_traits>
#include <utility>

namespace filora {

// Where the error reports go: the program shows message boxes, tests record them.
class ReportSink
{
public:
    virtual ~ReportSink() = default;
    // One standard error report ("Application Error", critical icon, OK); returns when OK was pressed.
    virtual void report(const QString &text) = 0;
    // The last message after the outermost report; the program ends when this returns.
    virtual void endProgram(const QString &text) = 0;
};

namespace errorReport {

// The report text for procedure `procedure` of `module` failing at `line`.
QString text(const QString &module, const QString &procedure, int line, const Failure &failure);
// The last message before the program ends.
QString lastMessageText(const QString &productName, const Failure &failure);

void setSink(ReportSink *sink);
ReportSink *sink();

// Shows the report for one procedure on the chain.
void show(const QString &module, const QString &procedure, int line, const Failure &failure);
// Shows the last message and ends the program.
void end(const Failure &failure);

} // namespace errorReport

namespace detail {

// One frame per running guarded procedure; the crash guard returns to the innermost one.
struct GuardFrame
{
    sigjmp_buf resume;
    GuardFrame *outer = nullptr;
};

GuardFrame *&innermostFrame();
// The failure the crash guard made of the last processor fault.
Failure takeCrashFailure();

class FrameScope
{
public:
    explicit FrameScope(GuardFrame &frame)
        : m_frame(frame)
    {
        innermostFrame() = &frame;
    }
    ~FrameScope() { innermostFrame() = m_frame.outer; }
    FrameScope(const FrameScope &) = delete;
    FrameScope &operator=(const FrameScope &) = delete;

private:
    GuardFrame &m_frame;
};

Failure asFailure(const std::exception &e);
[[noreturn]] void reportAndPassOn(const char *module, const char *procedure, int guardLine, const Failure &f);

} // namespace detail

// Runs the body of procedure `procedure` of `module` under the standard error report: a
// failure in it (a processor fault included, once the crash guard is installed) is reported
// with this procedure's name and passed on to the caller as failure 65535.
template <class Body>
decltype(auto) guarded(const char *module, const char *procedure, Body &&body,
                       std::source_location where = std::source_location::current())
{
    const int guardLine = static_cast<int>(where.line());
    detail::GuardFrame frame;
    frame.outer = detail::innermostFrame();
    if (sigsetjmp(frame.resume, 1) != 0) {
        detail::innermostFrame() = frame.outer;
        detail::reportAndPassOn(module, procedure, guardLine, detail::takeCrashFailure());
    }
    detail::FrameScope scope(frame);
    try {
        return std::forward<Body>(body)();
    } catch (const Failure &f) {
        detail::reportAndPassOn(module, procedure, guardLine, f);
    } catch (const std::exception &e) {
        detail::reportAndPassOn(module, procedure, guardLine, detail::asFailure(e));
    }
}

// Runs an event handler: the outermost procedure. After its report the program ends.
template <class Body>
void handler(const char *module, const char *procedure, Body &&body,
             std::source_location where = std::source_location::current())
{
    try {
        guarded(module, procedure, std::forward<Body>(body), where);
    } catch (const Failure &f) {
        errorReport::end(f);
    }
}

} // namespace filora
