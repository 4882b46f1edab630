// The analysis method of an analysed group. For now only its parameter-name conversions, which the FCS
// reader applies to names written by older programs.
#pragma once

#include <QObject>
#include <QString>

class TAnalysisMethod : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Old detector names to the current ones; other names come back unchanged.
    static QString convertParameterName(const QString& name);
    // The same renaming inside a short name such as "FSC (YLW-HLin)".
    static QString convertShortName(const QString& name);
};
