// Builds FCS files for the tests byte by byte, independently of the suite's writers, and runs the
// independent Python reader on them.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

struct FcsTestDataset
{
    QByteArray version = "FCS3.0";
    char delimiter = '/';
    // Keyword/value pairs as they should read back; delimiters inside are doubled when written.
    std::vector<std::pair<QByteArray, QByteArray>> keywords;
    QByteArray data;
    QByteArray analysis;
    // Adds $BEGINDATA/$ENDDATA ("%9d") and $NEXTDATA ("%10d") and fills them in.
    bool offsetKeywords = true;
    // HEADER DATA fields written as 0, as for data sets of 100 MB and more.
    bool zeroHeaderData = false;
};

// The data sets chained by $NEXTDATA, each directly after the previous one.
QByteArray BuildFcsFile(const std::vector<FcsTestDataset>& datasets);
// Little-endian float32 DATA: events x parameters values of value(event, parameter).
QByteArray FloatData(int events, int parameters, float (*value)(int event, int parameter));
QByteArray FloatData(const std::vector<float>& values);
// A data set of our own kind: float DATA, $PAR, $TOT and $PnB/$PnR/$PnN/$PnS for the given short names.
FcsTestDataset FloatDataset(const QStringList& names, int events, float (*value)(int event, int parameter),
                            int range = 4096);
bool WriteFile(const QString& path, const QByteArray& bytes);
QByteArray ReadFile(const QString& path);

// Runs tests/tools/fcs_reader.py FILE --json (plus arguments); false when Python is not available here.
bool FcsReaderAvailable();
QJsonObject RunFcsReader(const QString& path, const QStringList& arguments = {});
