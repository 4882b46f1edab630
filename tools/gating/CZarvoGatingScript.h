// A script of plots, regions, markers and gates applied to the events of one FCS data set, and the
// statistics the region-gating engine gives for them.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CZarvoEventRepository;
class CZarvoRegionGatingEngine;

class CZarvoGatingScript
{
public:
    // One statement: its line number and its blank-separated words.
    struct Statement
    {
        int line = 0;
        QStringList words;
    };

    // False, with the line and the reason in error, for a statement the script language does not have
    // or one with the wrong number of arguments.
    bool Parse(const QString& text, QString* error);

    // 1-based data set of the file (statement "dataset").
    int Dataset() const { return m_nDataset; }

    // Builds the analysis on the engine, whose repository holds the events, and evaluates it. False, with
    // the reason, for a statement the engine refuses.
    bool Apply(CZarvoRegionGatingEngine& engine, CZarvoEventRepository& repository, QString* error);

    // Counts of every region and gate, the statistics of every plot and of every marker on it.
    QStringList Report(CZarvoRegionGatingEngine& engine, CZarvoEventRepository& repository) const;

    static QString Usage();

private:
    struct Extra
    {
        int plot = 0;
        QString name;
    };

    std::vector<Statement> m_Statements;
    int m_nDataset = 1;
    // Regions that stand on a plot without a marker slot (threshold lines, clusters).
    std::vector<Extra> m_Extras;
    // One label array per cluster statement; the clusters point into them.
    std::vector<std::vector<qint32>> m_Labels;
};
