/*
 * Turns processor faults into failures that the program can handle. install() sets crashFilter()
 * for the four fault signals; the handler writes a backtrace, records the fault and jumps to the
 * innermost guard frame, after which takeCrashFailure() makes a Failure of the recorded code.
 * Without a frame the system's default action ends the process. The record is a pair of file-wide
 * variables that the next fault overwrites.
 */
#include "core/CrashGuard.h"

#include "core/Guard.h"

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace filora::crashGuard {

namespace {

bool g_installed = false;
// Volatile because the handler writes it and ordinary code reads it after the jump.
volatile std::uint32_t g_lastCode = 0;
// The signal of the last fault turned into a failure; 0 when none was.
volatile sig_atomic_t g_faultSignal = 0;
// The lowest address of the stack, or 0 while unknown; nearStackEnd() then says false and a stack
// overflow is reported as an access violation.
std::uintptr_t g_stackLow = 0;
constexpr int faultSignals[] = {SIGSEGV, SIGFPE, SIGILL, SIGBUS};

// The size is written out, so a further entry does not compile until it is raised.
const std::array<std::pair<std::uint32_t, const char *>, 23> names{{
    {0x80000001, "Guard Page Violation"},
    {0x80000002, "Data Type Misalignment"},
    {0x80000003, "Breakpoint"},
    {0x80000004, "Single Step"},
    {0xC0000005, "Access Violation"},
    {0xC0000006, "In Page Error"},
    {0xC0000008, "Invalid Handle"},
    {0xC000001D, "Illegal Instruction"},
    {0xC0000025, "Non Continuable Exception"},
    {0xC0000026, "Invalid Disposition"},
    {0xC000008C, "Array Bounds Exceeded"},
    {0xC000008D, "Float Denormal Operand"},
    {0xC000008E, "Divide By Zero"},
    {0xC000008F, "Floating Point Inexact Result"},
    {0xC0000090, "Invalid Operation"},
    {0xC0000091, "Float Overflow"},
    {0xC0000092, "Float Stack Check"},
    {0xC0000093, "Float Underflow"},
    {0xC0000094, "Integer Divide By Zero"},
    {0xC0000095, "Integer Overflow"},
    {0xC0000096, "Privileged Instruction"},
    {0xC00000FD, "Stack Overflow"},
    {0xC000013A, "Control-C Exit"},
}};

bool nearStackEnd(std::uintptr_t address)
{
    // A fault in the guard area just below the lowest stack page is the stack running out.
    constexpr std::uintptr_t slack = 256 * 1024;
    // Accepts 256 KiB on either side of the lowest address: for 0x100000 that is 0xC0000 up to,
    // but not including, 0x140000.
    return g_stackLow != 0 && address + slack >= g_stackLow && address < g_stackLow + slack;
}

std::uint32_t codeFor(int signal, const siginfo_t *info)
{
    switch (signal) {
    case SIGSEGV:
        return nearStackEnd(reinterpret_cast<std::uintptr_t>(info->si_addr)) ? code::stackOverflow
                                                                              : code::accessViolation;
    case SIGFPE:
        // The signal alone does not tell the arithmetic faults apart; si_code does.
        switch (info->si_code) {
        case FPE_INTDIV: return code::integerDivideByZero;
        case FPE_INTOVF: return code::integerOverflow;
        case FPE_FLTDIV: return code::floatDivideByZero;
        case FPE_FLTOVF: return code::floatOverflow;
        case FPE_FLTUND: return code::floatUnderflow;
        case FPE_FLTRES: return code::floatInexactResult;
        default: return code::floatInvalidOperation;
        }
    case SIGILL:
        return info->si_code == ILL_PRVOPC || info->si_code == ILL_PRVREG ? code::privilegedInstruction
                                                                          : code::illegalInstruction;
    case SIGBUS:
        return info->si_code == BUS_ADRALN ? code::dataTypeMisalignment : code::inPageError;
    default:
        return code::breakpoint;
    }
}

void writeError(const char *text)
{
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
}

// Only async-signal-safe calls: write(2) and backtrace_symbols_fd, which allocates nothing.
void writeBacktrace(int signal)
{
    writeError("Filora: processor fault (");
    // sigabbrev_np() gives the name without its prefix, such as SEGV, and null for a signal it
    // does not know.
    writeError(sigabbrev_np(signal) ? sigabbrev_np(signal) : "signal");
    writeError("), backtrace:\n");
    std::array<void *, 64> frames;
    backtrace_symbols_fd(frames.data(), backtrace(frames.data(), static_cast<int>(frames.size())), STDERR_FILENO);
}

void crashFilter(int signal, siginfo_t *info, void *)
{
    // Has to come before the jump, which abandons the calls that led to the fault.
    writeBacktrace(signal);
    detail::GuardFrame *frame = detail::innermostFrame();
    if (!frame) {
        // No procedure to deliver the fault to: let the system end the process as it would.
        ::signal(signal, SIG_DFL);
        // Returning runs the faulting instruction again, and this time the default action ends the
        // process.
        return;
    }
    // Both values must be set before the jump: takeCrashFailure() and endProcess() read them
    // afterwards.
    g_lastCode = codeFor(signal, info);
    g_faultSignal = signal;
    siglongjmp(frame->resume, 1);
}

void rememberStack()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void *low = nullptr;
    std::size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0) {
        g_stackLow = reinterpret_cast<std::uintptr_t>(low);
    }
    pthread_attr_destroy(&attr);
}

} // namespace

void install()
{
    if (g_installed)
        return;
    rememberStack();
    // The first backtrace loads the unwinder, which allocates: done here, not in the handler.
    std::array<void *, 1> frame;
    backtrace(frame.data(), 1);
    // The handler needs a stack of its own to run when the thread's stack is used up.
    static std::array<char, 64 * 1024> alternateStack;
    // The buffer is static because the system keeps using it after install() has returned.
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    sigaltstack(&stack, nullptr);

    struct sigaction action{};
    action.sa_sigaction = crashFilter;
    // SA_SIGINFO brings the address and si_code that codeFor() reads; SA_ONSTACK selects the
    // alternate stack.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int signal : faultSignals)
        sigaction(signal, &action, nullptr);
    g_installed = true;
}

bool installed()
{
    return g_installed;
}

void endProcess()
{
    // After a fault the process ends by that same signal, so its parent sees the real cause and
    // not a plain exit status.
    if (const int signal = g_faultSignal) {
        ::signal(signal, SIG_DFL);
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, signal);
        // A signal is blocked while its handler runs and may still be so after a jump out of it;
        // raise() would then only leave it pending.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        raise(signal);
    }
    // Reached when no fault was recorded. _Exit() runs no exit handlers and no static destructors.
    std::_Exit(EXIT_FAILURE);
}

QString exceptionName(std::uint32_t exceptionCode)
{
    for (const auto &[known, name] : names) {
        if (known == exceptionCode)
            return QString::fromLatin1(name);
    }
    // Padded to eight digits: 0x1F gives "Unknown (&H0000001F)".
    const QString hex = QString::number(exceptionCode, 16).toUpper().rightJustified(8, QLatin1Char('0'));
    return QStringLiteral("Unknown (&H") + hex + QStringLiteral(")");
}

qint32 failureNumber(std::uint32_t exceptionCode)
{
    // The mask shares no bit with 10000, so the "or" adds: 0xC0000005 keeps 5 and gives 10005,
    // 0xC0000094 keeps 0x84 and gives 10132. The result lies between 10000 and 12287.
    return static_cast<qint32>((exceptionCode & 0x08EFu) | 10000u);
}

} // namespace filora::crashGuard

namespace filora::detail {

Failure takeCrashFailure()
{
    // Read once, so that number and name belong to the same fault. The value is not cleared.
    const std::uint32_t exceptionCode = crashGuard::g_lastCode;
    return Failure(crashGuard::failureNumber(exceptionCode), crashGuard::exceptionName(exceptionCode),
                   QStringLiteral("CrashGuard"));
}

} // namespace filora::detail
