#include "settings/PreferencesFile.h"

#include "core/Failure.h"
#include "core/StagedFile.h"
#include "settings/XmlText.h"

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
    return QStringLiteral("it is larger than %1 MiB").arg(PreferencesFile::maxFileSize / (1024 * 1024));
}

// Why `content` is no preferences file; empty when it is one. One pass of the stream reader,
// which stops at the first element too deep, before the document parser sees the content:
// parsing a deeply nested file takes time that grows with the square of its depth.
QString refusal(const QByteArray &content)
{
    if (content.size() > PreferencesFile::maxFileSize)
        return tooLargeText();
    QXmlStreamReader reader(content);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (depth == 0 && reader.name() != QLatin1String(PreferencesFile::rootName))
                return QStringLiteral("its root element is <%1>, not <%2>")
                    .arg(reader.name(), QLatin1String(PreferencesFile::rootName));
            if (++depth > PreferencesFile::maxDepth)
                return QStringLiteral("its elements are nested deeper than %1 levels").arg(PreferencesFile::maxDepth);
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    if (reader.hasError())
        return QStringLiteral("it is not XML (%1, line %2)").arg(reader.errorString()).arg(reader.lineNumber());
    return {};
}

// Moves an unreadable file out of the way of the next save; the rename replaces an older copy.
void keepDamaged(const QString &path, QString *reason)
{
    std::error_code failure;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(path).toStdString()),
                            std::filesystem::path(QFile::encodeName(PreferencesFile::damagedPath(path)).toStdString()),
                            failure);
    if (failure) {
        if (reason)
            *reason += QStringLiteral("; it could not be kept as \"%1\": %2")
                           .arg(PreferencesFile::damagedPath(path), QString::fromLocal8Bit(failure.message()));
        return;
    }
    syncFolder(QFileInfo(path).absolutePath());
}

} // namespace

void PreferencesFile::reset()
{
    m_document = QDomDocument();
}

PreferencesFile::Status PreferencesFile::read(const QString &path, QString *reason)
{
    reset();
    const QFileInfo info(path);
    if (!info.exists())
        return Status::Missing;
    QString refused;
    QDomDocument parsed;
    QFile file(path);
    // The size first: a file too large is never read.
    if (info.size() > maxFileSize) {
        refused = tooLargeText();
    } else if (!file.open(QIODevice::ReadOnly)) {
        refused = QStringLiteral("it cannot be opened: %1").arg(file.errorString());
    } else {
        const QByteArray content = file.read(maxFileSize + 1);
        refused = refusal(content);
        if (refused.isEmpty()) {
            QString parseError;
            if (!parsed.setContent(content, &parseError))
                refused = QStringLiteral("it is not XML (%1)").arg(parseError);
        }
        file.close();
    }
    if (refused.isEmpty()) {
        m_document = parsed;
        return Status::Read;
    }
    setError(reason, QStringLiteral("\"%1\" was not read: %2").arg(path, refused));
    if (info.size() > 0)
        keepDamaged(path, reason);
    return Status::Damaged;
}

QByteArray PreferencesFile::toByteArray() const
{
    QDomDocument out = m_document.cloneNode(true).toDocument();
    if (out.documentElement().isNull())
        out.appendChild(out.createElement(QLatin1String(rootName)));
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
        setError(error, QStringLiteral("The preferences were not written: %1.").arg(refused));
        return false;
    }
    qint64 done = 0;
    while (done < content.size()) {
        const qint64 written = device.write(content.constData() + done, content.size() - done);
        if (written <= 0) {
            setError(error, QStringLiteral("The preferences could not be written: %1.").arg(device.errorString()));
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

QString PreferencesFile::damagedPath(const QString &path)
{
    return path + QLatin1String(damagedSuffix);
}

void PreferencesFile::setRootName(const QString &name)
{
    if (!xmlText::isValidName(name))
        fail(5, QStringLiteral("Invalid procedure call or argument"), QStringLiteral("PreferencesFile"));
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
    return PrefsElement(m_document.documentElement());
}

} // namespace filora
