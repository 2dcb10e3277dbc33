/*
 * Sorts a failed database write into a message for the user, going by the failure's number. Two of
 * the store's own numbers are compared whole and first; a number that then falls in the range of
 * the engine's codes is cut to its low byte and matched against a few primary codes. Whatever
 * matches nothing gives no Problem, so the caller still has the original failure to deal with. No
 * state is kept between calls.
 */
#include "archive/EngineProblem.h"

#include "core/Failure.h"
#include "store/Database.h"

#include <QCoreApplication>
#include <QDir>

namespace filora {

namespace {

// SQLite's primary result codes.
enum : qint32 { busy = 5, locked = 6, readOnly = 8, ioError = 10, full = 13, cannotOpen = 14, denied = 23 };

} // namespace

std::optional<Problem> engineProblem(const Failure &failure, const QString &databasePath)
{
    const QString shown = QDir::toNativeSeparators(databasePath);
    const qint32 number = failure.number();
    // This number and cannotOpenNumber are tested ahead of the range check further down, which
    // turns away numbers above 0xffff and would lose their messages.
    if (number == Database::serverUnreachableNumber)
        return Problem{Problem::Kind::Busy,
                       QCoreApplication::translate("filora::EngineProblem",
                                                   "The database server of %1 cannot be reached: %2 Nothing of this "
                                                   "change was saved. Please try again once the server is back.")
                           .arg(databasePath, failure.description().trimmed())};
    if (number == Database::cannotOpenNumber)
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::EngineProblem",
                                        "The database \"%1\" cannot be written: its folder is read-only or cannot be "
                                        "reached.")
                .arg(shown)};
    // The engine's numbers are its extended result codes, which carry the primary one in the low
    // byte; the store's own numbers lie above them, and only missingTableNumber would read as one.
    if (number <= 0 || number > 0xffff || number == Database::missingTableNumber)
        return std::nullopt;
    // Masking brings the extended forms of a code to the same case: 517 is 0x205, whose low byte 5
    // is busy, and 778 is 0x30a, whose low byte 10 is ioError.
    switch (number & 0xff) {
    case busy:
    case locked:
        return Problem{Problem::Kind::Busy,
                       QCoreApplication::translate(
                           "filora::EngineProblem",
                           "Another program is using the database \"%1\" and did not let go of it in time. "
                           "Please try again.")
                           .arg(shown)};
    case full:
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::EngineProblem",
                                        "There is not enough space on the disk to write the database \"%1\".")
                .arg(shown)};
    case readOnly:
    case cannotOpen:
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::EngineProblem",
                                        "The database \"%1\" cannot be written: the file or its folder is read-only.")
                .arg(shown)};
    case denied:
        // Path and description go into one arg() call, which fills both places in a single pass;
        // with chained calls, a "%2" inside the path would be taken for a placeholder.
        return Problem{Problem::Kind::Disk,
                       QCoreApplication::translate("filora::EngineProblem",
                                                   "The database \"%1\" refused this change: the user this desk "
                                                   "connects as lacks the right to it (%2). Nothing of it was saved.")
                           .arg(shown, failure.description().trimmed())};
    case ioError:
        return Problem{
            Problem::Kind::Disk,
            QCoreApplication::translate("filora::EngineProblem", "The database \"%1\" could not be written: %2.")
                .arg(shown, failure.description())};
    // A broken constraint ends here, for example: 2067 has the low byte 19, which no case lists.
    default:
        return std::nullopt;
    }
}

} // namespace filora
