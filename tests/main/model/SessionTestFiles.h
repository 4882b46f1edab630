// Small FCS 3.0 files written by the tests: data sets of float events chained by $NEXTDATA, with the
// acquisition log block behind them, and the log texts of the sampling protocol.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <vector>

namespace SessionTestFiles
{
struct DataSet
{
    QByteArray sampleId = "Sample";
    QByteArray well; // ZRV$WELL; left out when empty
    QStringList parameters = {QStringLiteral("FSC-HLin"), QStringLiteral("SSC-HLin")};
    std::vector<std::vector<float>> events;        // one vector of parameter values per event
    QList<QPair<QByteArray, QByteArray>> keywords; // more keyword pairs
    QByteArray version = "FCS3.0";
    QByteArray analysis; // the ANALYSIS segment behind the DATA; none when empty
};

struct LogBlock
{
    QByteArray text;       // stored behind the last data set
    bool keys = true;      // ZRV$BEGINLOG/ZRV$ENDLOG at the start of the first TEXT
    qint64 beginShift = 0; // added to the stored begin (to point outside the file)
    qint64 endShift = 0;   // added to the stored end
    int keyPadding = 0;    // bytes of another keyword in front of the log keys
};

// The whole file; a data set's $NEXTDATA names the next one, the last has 0.
QByteArray build(const QList<DataSet>& dataSets, const LogBlock& log = {});
// The byte offset of each data set in what build() gives for the same input.
QList<qint64> offsets(const QList<DataSet>& dataSets, const LogBlock& log = {});

// One sample of the sampling protocol's log: loading from a well or tube ("Well A01", "Tube T03"), started,
// and completed with the given line (empty: never completed).
QByteArray sample(const QByteArray& position, int number,
                  const QByteArray& completion = "STATUS : Sampling Protocol Completed");
// Samples numbered from 1 that all completed, loaded from these positions in turn.
QByteArray samples(const QList<QByteArray>& positions);
// Writes bytes to a file of the directory; its path.
QString write(const QString& folder, const QString& name, const QByteArray& bytes);
} // namespace SessionTestFiles
