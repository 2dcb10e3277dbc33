#pragma once

#include <QString>

#include <cstdint>

namespace filora::crashGuard {

// Turns processor faults (SIGSEGV, SIGFPE, SIGILL, SIGBUS, stack overflow) inside a guarded
// procedure into failures of that procedure. Installs once per process; later calls do nothing.
// At a fault the backtrace goes to the standard error stream at once, before the error report
// unwinds the stack.
void install();
bool installed();

// Ends the process once the error report is shown. After a processor fault it dies of that
// fault's signal with its default action, so that the system keeps its crash record (a core
// dump, the journal's entry); otherwise it exits with a failure status. Nothing else runs.
[[noreturn]] void endProcess();

// The name of an exception code: "Access Violation", ..., or "Unknown (&H" + 8 hex digits + ")".
QString exceptionName(std::uint32_t code);
// The failure number derived from an exception code: (code AND 0x08EF) OR 10000.
qint32 failureNumber(std::uint32_t code);

// Exception codes the guard gives the processor faults it sees.
namespace code {
inline constexpr std::uint32_t dataTypeMisalignment = 0x80000002;
inline constexpr std::uint32_t breakpoint = 0x80000003;
inline constexpr std::uint32_t accessViolation = 0xC0000005;
inline constexpr std::uint32_t inPageError = 0xC0000006;
inline constexpr std::uint32_t illegalInstruction = 0xC000001D;
inline constexpr std::uint32_t floatDivideByZero = 0xC000008E;
inline constexpr std::uint32_t floatInexactResult = 0xC000008F;
inline constexpr std::uint32_t floatInvalidOperation = 0xC0000090;
inline constexpr std::uint32_t floatOverflow = 0xC0000091;
inline constexpr std::uint32_t floatUnderflow = 0xC0000093;
inline constexpr std::uint32_t integerDivideByZero = 0xC0000094;
inline constexpr std::uint32_t integerOverflow = 0xC0000095;
inline constexpr std::uint32_t privilegedInstruction = 0xC0000096;
inline constexpr std::uint32_t stackOverflow = 0xC00000FD;
} // namespace code

} // namespace filora::crashGuard
