#pragma once

// Reads a PDF back with the tools every viewer is measured against: pdfinfo and pdfimages
// (poppler-utils) and qpdf --check. For the tests of src/pdf, and of the archive's stored PDFs.

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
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
    QString encoding; // "jpeg", "ccitt"; "image" for Flate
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

// The size of every page in points, in page order.
inline QList<QSizeF> pdfPageSizes(const QString &path)
{
    const QString out = runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                           QString::number(pdfPageCount(path)), path});
    const QRegularExpression size(QStringLiteral("^Page\\s+\\d+ size:\\s*([0-9.]+) x ([0-9.]+) pts"),
                                  QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return sizes;
}

// True when every size is within a `tolerance` of points of the one expected in its place.
inline bool sameSizes(const QList<QSizeF> &sizes, const QList<QSizeF> &expected, double tolerance)
{
    if (sizes.size() != expected.size())
        return false;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        if (qAbs(sizes[i].width() - expected[i].width()) > tolerance ||
            qAbs(sizes[i].height() - expected[i].height()) > tolerance)
            return false;
    return true;
}

inline QString describeSizes(const QList<QSizeF> &sizes)
{
    QStringList text;
    for (const QSizeF &size : sizes)
        text << QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    return text.join(QStringLiteral(", "));
}

// Each page's /UserUnit, the size of its units in points (1 when the page does not say), as
// qpdf reads it; poppler's tools give sizes in the page's own units.
inline QList<double> pdfUserUnits(const QString &path)
{
    const QJsonObject json =
        QJsonDocument::fromJson(runTool(QStringLiteral("qpdf"), {QStringLiteral("--json=2"), QStringLiteral("--json-key=pages"),
                                                                QStringLiteral("--json-key=qpdf"), path})
                                    .toUtf8())
            .object();
    const QJsonObject objects = json.value(QLatin1String("qpdf")).toArray().at(1).toObject();
    QList<double> units;
    for (const QJsonValue &page : json.value(QLatin1String("pages")).toArray()) {
        const QString object = QStringLiteral("obj:") + page.toObject().value(QLatin1String("object")).toString();
        const QJsonObject dictionary = objects.value(object).toObject().value(QLatin1String("value")).toObject();
        units << dictionary.value(QLatin1String("/UserUnit")).toDouble(1);
    }
    return units;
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

// Every image of a PDF as its stream holds it (pdfimages -all writes JPEG streams unchanged), in
// page order, written into `folder`.
inline QList<QByteArray> pdfImageStreams(const QString &path, const QString &folder)
{
    QDir().mkpath(folder);
    runTool(QStringLiteral("pdfimages"), {QStringLiteral("-all"), path, folder + QStringLiteral("/image")});
    QList<QByteArray> streams;
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
        QFile file(QDir(folder).filePath(name));
        streams << (file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return streams;
}

// Empty when qpdf finds the file sound; its complaints otherwise.
inline QString qpdfProblems(const QString &path)
{
    int exitCode = 0;
    const QString out = runTool(QStringLiteral("qpdf"), {QStringLiteral("--check"), path}, &exitCode);
    return exitCode == 0 && !out.contains(QLatin1String("WARNING")) ? QString() : out;
}

} // namespace filora::test
