#pragma once

#include "archive/Outcome.h"

#include <QString>

#include <optional>

namespace filora {

// The stored PDF a replacement swaps out, kept under a temporary name of this process (a second
// link, no copy), so that a commit that fails puts it back. Made inside the write transaction
// before the new file is swapped in; swapped() once it is, committed() once the transaction is,
// or keepBoth() when it cannot be told whether it was.
class ReplacedFile
{
public:
    explicit ReplacedFile(QString target);
    // Removes the kept link after a commit (or when nothing was swapped); otherwise puts the old
    // file back, or removes a new file that had no old one.
    ~ReplacedFile();
    ReplacedFile(const ReplacedFile &) = delete;
    ReplacedFile &operator=(const ReplacedFile &) = delete;
    // Without a second link a commit that fails could not put the old file back.
    std::optional<Problem> unkept() const;
    const QString &target() const { return m_target; }
    void swapped() { m_swapped = true; }
    void committed() { m_committed = true; }
    // The new file stays in place and the old one beside it, under a name of its own that the
    // archive check lists among the PDFs no document names; that name, or the second link's
    // when no such name can be made, or empty when there was no old file.
    QString keepBoth();

    // Whether `fileName` is a second link of this class, left by whatever process made it.
    static bool isKept(const QString &fileName);
    // Settles the second link `kept` (a name isKept accepts) of a process that died before it
    // removed it or put it back, never losing either version: removed when the PDF beside it is
    // the same file or holds the same bytes; moved back when that PDF is missing; otherwise kept
    // beside it as by keepBoth. True when it was removed.
    static bool settleAbandoned(const QString &kept);

private:
    // Moves `old` beside `target` as "<name>_as_it_was.pdf" (numbered when taken) without
    // replacing anything; that name, or empty when it cannot be moved.
    static QString keepAsItWas(const QString &old, const QString &target);

    QString m_target;
    QString m_backup;
    bool m_existed = false;
    int m_linkError = 0;
    bool m_swapped = false;
    bool m_committed = false;
    bool m_keptBoth = false;
};

} // namespace filora
