/*
 * Opens PDFs from memory or from disk as qpdf documents and writes them back through a staged
 * file. A save sends qpdf's output through DevicePipeline into the device that writeFileSafely
 * lends for the time of its callback. Failures inside that callback leave it as `false` plus
 * either a kept exception or a message, and save() turns both back into a throw.
 */
#include "pdf/QpdfFile.h"

#include "core/StagedFile.h"
#include "pdf/PdfError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFWriter.hh>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>

namespace filora {

namespace {

// qpdf's output into a StagedFile's device; a refused write stops qpdf's writer.
class DevicePipeline : public Pipeline
{
public:
    explicit DevicePipeline(QIODevice &device)
        : Pipeline("staged file", nullptr)
        , m_device(device)
    {
    }
    void write(unsigned char const *data, size_t length) override
    {
        // A device may take fewer bytes than offered: of 10 bytes with 6 taken, the next round
        // offers the 4 from offset 6. A length of 0 writes nothing.
        for (size_t done = 0; done < length;) {
            const qint64 wrote = m_device.write(reinterpret_cast<const char *>(data) + done, qint64(length - done));
            if (wrote <= 0)
                throw std::runtime_error(m_device.errorString().toStdString());
            done += size_t(wrote);
        }
    }
    // Each write goes straight to the device, so nothing is held back to pass on here.
    void finish() override {}

private:
    QIODevice &m_device;
};

} // namespace

std::unique_ptr<QPDF> QpdfFile::open(const QByteArray &bytes, const QString &name, const QString &password)
{
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    // Both byte arrays are named so that the pointers taken from them stay valid through the call
    // below.
    const QByteArray description = name.toUtf8();
    const QByteArray secret = password.toUtf8();
    pdf->processMemoryFile(description.constData(), bytes.constData(), size_t(bytes.size()),
                           password.isEmpty() ? nullptr : secret.constData());
    return pdf;
}

std::unique_ptr<QPDF> QpdfFile::openFile(const QString &path, const QString &password)
{
    std::FILE *file = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!file)
        throw PdfError(QCoreApplication::translate("filora::QpdfFile", "\"%1\" cannot be read: %2.")
                           .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    auto pdf = std::make_unique<QPDF>();
    pdf->setSuppressWarnings(true);
    const QByteArray description = QFileInfo(path).fileName().toUtf8();
    const QByteArray secret = password.toUtf8();
    // qpdf closes the file with the document, also when it throws.
    pdf->processFile(description.constData(), file, true, password.isEmpty() ? nullptr : secret.constData());
    return pdf;
}

void QpdfFile::save(QPDF &pdf, const QString &target, const QByteArray &version, const std::function<void()> &beforePlacing)
{
    // Carries a PdfError past writeFileSafely, which reports only a bool and a text.
    std::exception_ptr refused;
    QString error;
    const bool saved = writeFileSafely(
        target,
        [&](QIODevice &device, QString *writeError) {
            try {
                DevicePipeline pipeline(device);
                QPDFWriter writer(pdf);
                writer.setOutputPipeline(&pipeline);
                // Both settings are needed: this one keeps existing filters in place, the next
                // keeps unfiltered streams from being compressed.
                writer.setDecodeLevel(qpdf_dl_none);
                writer.setCompressStreams(false);
                // Only ever raises the version: with "1.4", a 1.3 document becomes 1.4 and a 1.7
                // one stays 1.7.
                writer.setMinimumPDFVersion(version.toStdString());
                writer.write();
                // Called after write() has returned and inside the try, so that a throw from it
                // also ends in `false`.
                if (beforePlacing)
                    beforePlacing();
                return true;
            } catch (const PdfError &) {
                refused = std::current_exception();
            } catch (const std::exception &e) {
                *writeError = QCoreApplication::translate("filora::QpdfFile", "The document could not be written: %1.")
                                  .arg(QString::fromStdString(e.what()));
            }
            return false;
        },
        &error);
    if (saved)
        return;
    // A refusal of the whole file (a damaged source found while writing) is the caller's to report.
    if (refused)
        std::rethrow_exception(refused);
    throw PdfError(error);
}

QString QpdfFile::firstWarning(QPDF &pdf)
{
    if (!pdf.anyWarnings())
        return {};
    // getWarnings() also empties the document's list, so a second call finds only warnings raised
    // since.
    const std::vector<QPDFExc> warnings = pdf.getWarnings();
    return warnings.empty() ? QString() : QString::fromStdString(warnings.front().getMessageDetail());
}

} // namespace filora
