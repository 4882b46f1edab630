// The interface through which objects write themselves into and read themselves from XML documents.
#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QObject>
#include <QVariant>

class TXML
{
public:
    TXML() = default;
    virtual ~TXML();

    // Appends the object's element under the parent node.
    virtual void writeXML(QDomDocument& document, QDomNode parent, QVariant context);
    // Reads the object from its element.
    virtual void readXML(QDomDocument& document, QDomElement element, QVariant context);
    // The second pass, after the whole document was read: links the references read before.
    virtual void resolveXML(QDomDocument& document, QDomElement element, QVariant context);
};

Q_DECLARE_INTERFACE(TXML, "com.zarvo.quorla.TXML")
