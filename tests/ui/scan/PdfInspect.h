#pragma once

// Reads a PDF back with the tools every viewer is measured against: pdfinfo and pdfimages
// (poppler-utils) and qpdf --check.

#include <QList>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace filora::test {

struct PdfImage
{
    int page = 0;
    int width = 0;
    int height = 0;
    QString colour; // "gray", "rgb"
    int bitsPerComponent = 0;
    QString encoding; // "jpeg"; "image" for Flate
};

inline bool haveTool(const QString &name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The tool's standard output; its exit status in `exitCode`.
inline QString runTool(const QString &name, const QStringList &arguments, int *exitCode = nullptr)
{
    QProcess process;
    process.start(name, arguments);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

inline QString pdfInfo(const QString &path, const QString &key)
{
    const QString out = runTool(QStringLiteral("pdfinfo"), {path});
    const QRegularExpression line(QStringLiteral("^%1:\\s*(.*)$").arg(QRegularExpression::escape(key)),
                                  QRegularExpression::MultilineOption);
    return line.match(out).captured(1).trimmed();
}

inline int pdfPageCount(const QString &path)
{
    return pdfInfo(path, QStringLiteral("Pages")).toInt();
}

// The size of page 1 in points.
inline QSizeF pdfPageSize(const QString &path)
{
    const QRegularExpression size(QStringLiteral("([0-9.]+) x ([0-9.]+) pts"));
    const QRegularExpressionMatch m = size.match(pdfInfo(path, QStringLiteral("Page size")));
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()) : QSizeF();
}

inline QList<PdfImage> pdfImages(const QString &path)
{
    QList<PdfImage> images;
    const QStringList lines = runTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path})
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        const QStringList f = line.simplified().split(QLatin1Char(' '));
        bool isRow = false;
        const int page = f.value(0).toInt(&isRow);
        if (!isRow || f.size() < 9)
            continue;
        images << PdfImage{page, f[3].toInt(), f[4].toInt(), f[5], f[7].toInt(), f[8]};
    }
    return images;
}

// Empty when qpdf finds the file sound; its complaints otherwise.
inline QString qpdfProblems(const QString &path)
{
    int exitCode = 0;
    const QString out = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exitCode);
    return exitCode == 0 && !out.contains(QLatin1String("WARNING")) ? QString() : out;
}

} // namespace filora::test
