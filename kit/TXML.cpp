#include "kit/TXML.h"

TXML::~TXML() = default;

// Classes with nothing to store keep these: most have no second pass, and a view has no state to keep.
void TXML::writeXML(QDomDocument&, QDomNode, QVariant)
{
}

void TXML::readXML(QDomDocument&, QDomElement, QVariant)
{
}

void TXML::resolveXML(QDomDocument&, QDomElement, QVariant)
{
}
