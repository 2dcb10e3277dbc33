#pragma once

#include "pdf/PdfError.h"

namespace filora {

// Why a file could not be brought into a working PDF. The description names the file and is
// meant for the user as it stands; the reason lets a caller act on it (ask for a password and
// try again, or refuse as the command line does).
class ImportError : public PdfError
{
public:
    enum class Reason {
        Missing,       // the file is not there (any more), or is not a file
        Unreadable,    // it cannot be opened or read (permissions, an I/O error)
        Unsupported,   // its content is none of PDF, JPEG, PNG or TIFF, whatever its name
        Damaged,       // it claims a supported kind but cannot be read whole: empty, cut short, broken
        NeedsPassword, // a PDF that opens only with its password, and none was given
        WrongPassword, // a PDF whose password was given, but not the right one
    };

    ImportError(Reason reason, QString file, const QString &description)
        : PdfError(description)
        , m_reason(reason)
        , m_file(std::move(file))
    {
    }
    Reason reason() const { return m_reason; }
    // The file as the caller named it.
    const QString &file() const { return m_file; }

private:
    Reason m_reason;
    QString m_file;
};

} // namespace filora
