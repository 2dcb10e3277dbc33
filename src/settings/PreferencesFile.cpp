#include "settings/PreferencesFile.h"

#include <QFile>
#include <QSaveFile>

namespace filora {

void PreferencesFile::reset()
{
    m_document = QDomDocument();
}

bool PreferencesFile::load(const QString &path)
{
    reset();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument parsed;
    if (!parsed.setContent(&file) || parsed.documentElement().tagName() != QLatin1String(rootName))
        return false;
    m_document = parsed;
    return true;
}

bool PreferencesFile::save(const QString &path) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDomDocument out = m_document.cloneNode(true).toDocument();
    if (out.documentElement().isNull())
        out.appendChild(out.createElement(QLatin1String(rootName)));
    if (out.firstChild().nodeType() != QDomNode::ProcessingInstructionNode)
        out.insertBefore(out.createProcessingInstruction(QStringLiteral("xml"),
                                                         QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")),
                         out.firstChild());
    file.write(out.toByteArray(2));
    return file.commit();
}

void PreferencesFile::setRootName(const QString &name)
{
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

} // namespace filora
