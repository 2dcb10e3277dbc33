#pragma once

#include <QString>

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

    // Deletes the working PDFs that programs of this host left when they died; a running
    // program's stay. Returns how many went.
    static int removeAbandoned(const QString &folder);

private:
    QString m_path;
};

} // namespace filora
