#include "settings/PrefsElement.h"

#include <QDomDocument>
#include <QDomText>

namespace filora {

PrefsElement::PrefsElement(QDomElement element)
    : m_element(std::move(element))
{
}

PrefsElement PrefsElement::findOrAddChild(const QString &tag)
{
    QDomElement child = m_element.firstChildElement(tag);
    if (child.isNull())
        child = m_element.appendChild(m_element.ownerDocument().createElement(tag)).toElement();
    return PrefsElement(child);
}

QString PrefsElement::childText(const QString &tag) const
{
    return m_element.firstChildElement(tag).text();
}

void PrefsElement::setChildText(const QString &tag, const QString &text)
{
    findOrAddChild(tag).setText(text);
}

bool PrefsElement::hasChild(const QString &tag) const
{
    return !m_element.firstChildElement(tag).isNull();
}

PrefsElement PrefsElement::addChild(const QString &tag)
{
    return PrefsElement(m_element.appendChild(m_element.ownerDocument().createElement(tag)).toElement());
}

QList<PrefsElement> PrefsElement::childElements() const
{
    QList<PrefsElement> children;
    for (QDomElement child = m_element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << PrefsElement(child);
    return children;
}

void PrefsElement::setText(const QString &text)
{
    while (!m_element.firstChild().isNull())
        m_element.removeChild(m_element.firstChild());
    if (!text.isEmpty())
        m_element.appendChild(m_element.ownerDocument().createTextNode(text));
}

} // namespace filora
