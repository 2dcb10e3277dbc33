#pragma once

#include <QString>

#include <stdexcept>

class QWidget;

namespace filora {

// A scanning failure the user is told about in plain words ("Document feeder jammed.").
class ScanError : public std::runtime_error
{
public:
    explicit ScanError(const QString &description)
        : std::runtime_error(description.toStdString())
        , m_description(description)
    {
    }
    const QString &description() const { return m_description; }

private:
    QString m_description;
};

// Pages from a scanner, as the scan dialog asks for them: list the sources, select one,
// acquire its pages, write them as one PDF.
class Scanner
{
public:
    virtual ~Scanner() = default;

    // The sources, numbered from 0, and the text the scanner menu shows for each.
    virtual int sourceCount() = 0;
    virtual QString sourceName(int index) = 0;
    // Selects and opens a source; false when it cannot be used.
    virtual bool selectSource(int index) = 0;
    // Acquires the selected source's pages; returns when the acquisition is over. Asks for the
    // scan settings first and shows the progress while pages come in, both owned by `parent`.
    // A cancelled scan acquires no page. Throws ScanError.
    virtual void acquire(QWidget *parent) = 0;
    // The pages of the last acquisition.
    virtual int pageCount() const = 0;
    // Writes the acquired pages in order as one PDF; the file at `path` is replaced only by a
    // complete one. Throws ScanError.
    virtual void writePdf(const QString &path) = 0;
};

// The scanner the scan dialog uses; the program installs the SANE one, tests their own.
Scanner *scanner();
void setScanner(Scanner *scanner);

} // namespace filora
