/*
 * Reads and edits single elements of the preferences document through QDomElement handles, which
 * share their node with the document, so a change through one view shows in every other view of
 * that element. New elements pass through one helper that checks the tag first, while plain
 * lookups add nothing. setText() and text() are a pair: the first marks an element whose text it
 * had to encode, the second decodes only marked ones.
 */
#include "settings/PrefsElement.h"

#include "core/Failure.h"
#include "settings/XmlText.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QDomText>

namespace filora {

namespace {

QDomElement newElement(QDomElement &parent, const QString &tag)
{
    if (!xmlText::isValidName(tag))
        fail(5, QCoreApplication::translate("filora::PrefsElement", "Invalid procedure call or argument"),
             QStringLiteral("PrefsElement"));
    return parent.appendChild(parent.ownerDocument().createElement(tag)).toElement();
}

} // namespace

PrefsElement::PrefsElement(QDomElement element)
    : m_element(std::move(element))
{
}

PrefsElement PrefsElement::findOrAddChild(const QString &tag)
{
    QDomElement found = m_element.firstChildElement(tag);
    return PrefsElement(found.isNull() ? newElement(m_element, tag) : found);
}

PrefsElement PrefsElement::child(const QString &tag) const
{
    return PrefsElement(m_element.firstChildElement(tag));
}

// A missing child needs no check: its null view gives an empty text.
QString PrefsElement::childText(const QString &tag) const
{
    return child(tag).text();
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
    return PrefsElement(newElement(m_element, tag));
}

QList<PrefsElement> PrefsElement::childElements() const
{
    QList<PrefsElement> children;
    for (QDomElement element = m_element.firstChildElement(); !element.isNull(); element = element.nextSiblingElement())
        children << PrefsElement(element);
    return children;
}

QString PrefsElement::text() const
{
    const QString stored = m_element.text();
    // Without the marker a percent sign is ordinary text, so a plain "100%25" comes back
    // unchanged.
    if (m_element.attribute(QLatin1String(encodingAttribute)) == QLatin1String(percentEncoding))
        return xmlText::percentDecoded(stored);
    return stored;
}

void PrefsElement::setText(const QString &text)
{
    // Removes all child nodes, so nested elements go along with the old text.
    while (!m_element.firstChild().isNull())
        m_element.removeChild(m_element.firstChild());
    // A marker left from an earlier text would make text() decode a plain one: "50%41" would come
    // back as "50A".
    m_element.removeAttribute(QLatin1String(encodingAttribute));
    if (text.isEmpty())
        return;
    if (xmlText::needsEncoding(text)) {
        m_element.setAttribute(QLatin1String(encodingAttribute), QLatin1String(percentEncoding));
        m_element.appendChild(m_element.ownerDocument().createTextNode(xmlText::percentEncoded(text)));
    } else {
        m_element.appendChild(m_element.ownerDocument().createTextNode(text));
    }
}

} // namespace filora
