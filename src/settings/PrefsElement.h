#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

namespace filora {

// A view of one element of the preferences document: changes through it change the document.
class PrefsElement
{
public:
    explicit PrefsElement(QDomElement element);

    // The child with that tag, an empty one appended when there is none.
    PrefsElement findOrAddChild(const QString &tag);
    // The child's text; empty when the child is missing or has no text.
    QString childText(const QString &tag) const;
    // Replaces the child's text, appending the child when it is missing.
    void setChildText(const QString &tag, const QString &text);
    bool hasChild(const QString &tag) const;
    // Appends a new empty child without looking for an existing one.
    PrefsElement addChild(const QString &tag);
    // The child elements in document order, for readers that must not search one by one.
    QList<PrefsElement> childElements() const;

    QString name() const { return m_element.tagName(); }
    QString text() const { return m_element.text(); }
    void setText(const QString &text);

private:
    QDomElement m_element;
};

} // namespace filora
