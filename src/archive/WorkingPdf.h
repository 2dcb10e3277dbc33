#pragma once

#include <QString>
#include <QStringList>

namespace filora {

// The working PDF of one document dialog, in Filora's own folder (beside the preferences):
// "current_scan~<host>~<pid>~<n>.pdf", so that no two dialogs and no two programs ever read,
// replace or delete each other's. The file goes with this object.
class WorkingPdf
{
public:
    explicit WorkingPdf(const QString &folder);
    ~WorkingPdf();
    WorkingPdf(const WorkingPdf &) = delete;
    WorkingPdf &operator=(const WorkingPdf &) = delete;

    const QString &path() const { return m_path; }
    bool exists() const;
    // Deletes the file; false when it stays (a viewer holds it open on some systems).
    bool remove();

    // "Recovered scans" beside the working PDFs: where the scans of programs that died are kept.
    static QString recoveredFolder(const QString &folder);
    // The working PDFs that programs of this host left when they died: one holding a scan moves
    // to the recovered folder, named after when it was written ("scan 2026-12-18 14-30-05.pdf",
    // numbered when taken); an empty one goes. A running program's stay. Returns where the kept
    // scans now lie.
    static QStringList recoverAbandoned(const QString &folder);

private:
    QString m_path;
};

} // namespace filora
