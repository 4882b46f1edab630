// zarvo_run's analysis settings given on the command line, set on the engine's own regions and gates (those
// its Prepare operations made) through the exported functions before the first protocol:
//   --region REGION=VALUES   REGION is a region's name or its number in the engine's list (R0, R1, ... or 0,
//                            1, ...); VALUES: "X1,Y1,X2,Y2" a rectangle; "LOWER,UPPER" a histogram marker's
//                            bounds; "POSITION@DEGREES" (or "POSITION,DEGREES" on a marker that is no histogram
//                            marker) a dot-plot marker's intercept and angle, "@DEGREES" its angle alone
//   --gate GATE=on|off       GATE is a gate's name or its number in the engine's list
//   --compensation MATRIX    the detection's compensation matrix, rows by ";", elements by "," (row 0 first);
//                            or single elements as "ROW,COLUMN=VALUE", several by ";"
// Each option may be given again; they are applied in the order given, each printed with its result.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QCommandLineParser;

namespace ZarvoLoader
{
struct Functions;
}

class CZarvoRunSettings
{
public:
    static void AddOptions(QCommandLineParser& parser);
    // An empty text when every value reads.
    QString Read(const QCommandLineParser& parser);
    bool IsEmpty() const { return m_Regions.isEmpty() && m_Gates.isEmpty() && m_Compensation.isEmpty(); }
    // The settings as read, NAME=VALUES each, for a library with exports of its own.
    const QStringList& Regions() const { return m_Regions; }
    const QStringList& Gates() const { return m_Gates; }
    const QStringList& Compensation() const { return m_Compensation; }
    // Sets them on the engine; an empty text on success, else the setting that failed.
    QString Apply(const ZarvoLoader::Functions& api, intptr_t engine, const std::function<void(const QString&)>& line) const;

private:
    QStringList m_Regions;
    QStringList m_Gates;
    QStringList m_Compensation;
};
