#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace filora {

// index.csv of an export: UTF-8 in the form of RFC 4180, a header row, then one record per
// exported document; lines end in CR LF, and a field holding a comma, a quote, CR or LF is
// quoted with its quotes doubled.
class ExportIndex
{
public:
    ExportIndex();
    // date YYYY-MM-DD (empty for none), description, tags (joined by "; "), the exported file's
    // name, the stored PDF's path under the data folder, its SHA-256 in hexadecimal.
    void add(const QStringList &fields);
    const QByteArray &bytes() const { return m_bytes; }

    static constexpr auto fileName = "index.csv";

private:
    QByteArray m_bytes;
};

} // namespace filora
