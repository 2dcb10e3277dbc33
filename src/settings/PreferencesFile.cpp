/*
 * Loads, checks and stores the preferences as a DOM document held in m_document. read takes a file
 * through the size limit, refusal and the document parser, and fills the document only when all
 * three accept it; a file they reject is moved aside by keepDamaged, so that a later save does not
 * replace it. write passes its own output through the same refusal, which ties what is saved to
 * what the next read accepts.
 */
#include "settings/PreferencesFile.h"

#include "core/Failure.h"
#include "core/StagedFile.h"
#include "settings/XmlText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <filesystem>
#include <system_error>

namespace filora {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

QString tooLargeText()
{
    return QCoreApplication::translate("filora::PreferencesFile", "it is larger than %1 MiB")
        .arg(PreferencesFile::maxFileSize / (1024 * 1024));
}

// Why `content` is no preferences file; empty when it is one. One pass of the stream reader,
// which stops at the first element too deep, before the document parser sees the content:
// parsing a deeply nested file takes time that grows with the square of its depth.
QString refusal(const QByteArray &content)
{
    if (content.size() > PreferencesFile::maxFileSize)
        return tooLargeText();
    QXmlStreamReader reader(content);
    // Counts the open elements, the root being 1, so a file with exactly maxDepth levels passes.
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0 && reader.name() != QLatin1String(PreferencesFile::rootName))
                return QCoreApplication::translate("filora::PreferencesFile", "its root element is <%1>, not <%2>")
                    .arg(reader.name(), QLatin1String(PreferencesFile::rootName));
            if (++depth > PreferencesFile::maxDepth)
                return QCoreApplication::translate("filora::PreferencesFile",
                                                   "its elements are nested deeper than %1 levels")
                    .arg(PreferencesFile::maxDepth);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    // The loop also ends at a syntax error, which is told apart here; content without a root
    // element or cut off in the middle is caught this way as well.
    if (reader.hasError())
        return QCoreApplication::translate("filora::PreferencesFile", "it is not XML (%1, line %2)")
            .arg(reader.errorString())
            .arg(reader.lineNumber());
    return {};
}

// Moves a damaged file out of the way of the next save, to the first copy name not taken: an
// earlier copy may be the one that holds the real settings. The kept path, or empty with `error`.
QString keepDamaged(const QString &path, QString *error)
{
    const std::filesystem::path from(QFile::encodeName(path).toStdString());
    for (int copy = 1;; ++copy) {
        const QString kept = PreferencesFile::damagedPath(path, copy);
        const std::filesystem::path to(QFile::encodeName(kept).toStdString());
        std::error_code failure;
        // A dangling link counts as a taken name, because symlink_status looks at the link itself;
        // rename would replace it.
        if (std::filesystem::exists(std::filesystem::symlink_status(to, failure)))
            continue;
        std::filesystem::rename(from, to, failure);
        if (failure) {
            setError(error, QString::fromLocal8Bit(failure.message()));
            return {};
        }
        syncFolder(QFileInfo(path).absolutePath());
        return kept;
    }
}

} // namespace

void PreferencesFile::reset()
{
    m_document = QDomDocument();
}

PreferencesFile::Status PreferencesFile::read(const QString &path, QString *reason, QString *keptAs)
{
    // Everything is cleared first, so only Read leaves a filled document, and a text from an
    // earlier call cannot be mistaken for this one's.
    reset();
    setError(reason, {});
    setError(keptAs, {});
    const QFileInfo info(path);
    if (!info.exists())
        return Status::Missing;
    QString refused;
    QDomDocument parsed;
    // The size first: a file too large is never read.
    if (info.size() > maxFileSize) {
        refused = tooLargeText();
    } else {
        QFile file(path);
        // A file that cannot be read now (no permission, a network home away) may be whole: it stays.
        if (!file.open(QIODevice::ReadOnly)) {
            setError(reason,
                     QCoreApplication::translate("filora::PreferencesFile", "it cannot be opened: %1")
                         .arg(file.errorString()));
            return Status::Unreadable;
        }
        // One byte above the limit is asked for, so that a file that grew since the size check is
        // refused as too large and not cut off and taken for broken XML.
        const QByteArray content = file.read(maxFileSize + 1);
        if (file.error() != QFileDevice::NoError) {
            setError(reason,
                     QCoreApplication::translate("filora::PreferencesFile", "it cannot be read: %1")
                         .arg(file.errorString()));
            return Status::Unreadable;
        }
        // Kept apart from damage: refusal would call no content bad XML, and the file would be
        // moved aside.
        if (content.isEmpty())
            return Status::Empty;
        refused = refusal(content);
        if (refused.isEmpty()) {
            QString parseError;
            // The document parser has the last word, since it may reject what the stream reader
            // let through.
            if (!parsed.setContent(content, &parseError))
                refused = QCoreApplication::translate("filora::PreferencesFile", "it is not XML (%1)").arg(parseError);
        }
    }
    if (refused.isEmpty()) {
        m_document = parsed;
        return Status::Read;
    }
    QString moveError;
    const QString kept = keepDamaged(path, &moveError);
    // The file is still in its place, so the status is Unreadable and not Damaged, and the reason
    // holds both failures.
    if (kept.isEmpty()) {
        setError(reason,
                 QCoreApplication::translate("filora::PreferencesFile", "%1; it could not be moved aside: %2")
                     .arg(refused, moveError));
        return Status::Unreadable;
    }
    setError(reason, refused);
    setError(keptAs, kept);
    return Status::Damaged;
}

QByteArray PreferencesFile::toByteArray() const
{
    // A deep copy, because QDomDocument copies share their nodes and the additions below would
    // otherwise change m_document from a const method.
    QDomDocument out = m_document.cloneNode(true).toDocument();
    if (out.documentElement().isNull())
        out.appendChild(out.createElement(QLatin1String(rootName)));
    // Added only when no processing instruction comes first, so a loaded file that has its
    // declaration does not get a second one.
    if (out.firstChild().nodeType() != QDomNode::ProcessingInstructionNode)
        out.insertBefore(out.createProcessingInstruction(QStringLiteral("xml"),
                                                         QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                         out.firstChild());
    return out.toByteArray(2);
}

bool PreferencesFile::write(QIODevice &device, QString *error) const
{
    const QByteArray content = toByteArray();
    // Never put a file in place that the next start would refuse as a whole.
    const QString refused = refusal(content);
    if (!refused.isEmpty()) {
        setError(error,
                 QCoreApplication::translate("filora::PreferencesFile", "The preferences were not written: %1.")
                     .arg(refused));
        return false;
    }
    // A device may take fewer bytes than offered: of 10000 bytes, after 4096 the next call starts
    // there with 5904 left. A write of 0 counts as a failure, or the loop might never end.
    qint64 done = 0;
    while (done < content.size()) {
        const qint64 written = device.write(content.constData() + done, content.size() - done);
        if (written <= 0) {
            setError(error,
                     QCoreApplication::translate("filora::PreferencesFile", "The preferences could not be written: %1.")
                         .arg(device.errorString()));
            return false;
        }
        done += written;
    }
    return true;
}

bool PreferencesFile::save(const QString &path, QString *error) const
{
    return writeFileSafely(
        path, [this](QIODevice &device, QString *produceError) { return write(device, produceError); }, error);
}

QString PreferencesFile::damagedPath(const QString &path, int copy)
{
    const QString first = path + QLatin1String(damagedSuffix);
    // Copy 1 has the bare suffix and copy 3 adds "-3"; keepDamaged counts up through these names
    // until one is free.
    return copy <= 1 ? first : first + QLatin1Char('-') + QString::number(copy);
}

void PreferencesFile::setRootName(const QString &name)
{
    if (!xmlText::isValidName(name))
        fail(5, QCoreApplication::translate("filora::PreferencesFile", "Invalid procedure call or argument"),
             QStringLiteral("PreferencesFile"));
    // An existing root is renamed in place and keeps its children. With a name other than
    // rootName, write refuses the document.
    QDomElement rootElement = m_document.documentElement();
    if (rootElement.isNull())
        m_document.appendChild(m_document.createElement(name));
    else
        rootElement.setTagName(name);
}

PrefsElement PreferencesFile::root()
{
    if (m_document.documentElement().isNull())
        m_document.appendChild(m_document.createElement(QLatin1String(rootName)));
    return PrefsElement(m_document.documentElement());
}

PrefsElement PreferencesFile::existingRoot() const
{
    // With no root this wraps a null element, and the document is not changed.
    return PrefsElement(m_document.documentElement());
}

} // namespace filora
