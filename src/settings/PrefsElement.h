#pragma once

#include <QDomElement>
#include <QList>
#include <QString>

namespace filora {

// A view of one element of the preferences document: changes through it change the document.
// Texts are stored so that the file reads back whole: a text XML cannot carry as it is goes
// into the file percent-encoded, marked by encoding="percent" on its element.
class PrefsElement
{
public:
    static constexpr auto encodingAttribute = "encoding";
    static constexpr auto percentEncoding = "percent";

    explicit PrefsElement(QDomElement element);

    // The child with that tag, an empty one appended when there is none. A tag that is not
    // an XML name would make the file unreadable and raises a failure instead.
    PrefsElement findOrAddChild(const QString &tag);
    // The first child with that tag; a null view when there is none. Never adds one.
    PrefsElement child(const QString &tag) const;
    // The child's text; empty when the child is missing or has no text.
    QString childText(const QString &tag) const;
    // Replaces the child's text, appending the child when it is missing.
    void setChildText(const QString &tag, const QString &text);
    bool hasChild(const QString &tag) const;
    // Appends a new empty child without looking for an existing one.
    PrefsElement addChild(const QString &tag);
    // The child elements in document order, for readers that must not search one by one.
    QList<PrefsElement> childElements() const;

    // True for the view of no element: its texts are empty and it has no children.
    bool isNull() const { return m_element.isNull(); }
    QString name() const { return m_element.tagName(); }
    QString text() const;
    void setText(const QString &text);

private:
    QDomElement m_element;
};

} // namespace filora
