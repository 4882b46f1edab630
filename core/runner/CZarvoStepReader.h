// Reads one protocol step fragment and hands its elements, in document order, to a handler.
#pragma once

#include "platform/ZarvoExport.h"

#include <QString>
#include <QXmlStreamAttributes>

#include <functional>

class ZARVO_EXPORT CZarvoStepReader
{
public:
    enum Outcome
    {
        Completed = 0,
        Stopped = 1,     // the handler refused an element
        SyntaxError = 2, // not well-formed, or a construct steps may not use
    };

    // Returns false to stop the reading.
    using ElementHandler = std::function<bool(const QString& name, const QXmlStreamAttributes& attributes)>;

    // errorText (may be null) receives the reason of a syntax error.
    static Outcome Read(const QString& xml, const ElementHandler& handler, QString* errorText = nullptr);
};
