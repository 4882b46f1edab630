// zarvo_run's call script: exported functions of the build called by name, one a line beginning with the
// function's name ("#" starts a comment; lines in lower case are the analysis commands of CZarvoRunScript),
// their arguments as words typed from the export tables (texts with blanks in double quotes); handles are
// the run's own. The calls before a line "after" run once the engine is made, the others once the protocols
// have ended, while the session is still open; those after a line "step N" each time a protocol started
// reaches its step N (its handle the protocol's). Each call's result and what it handed back is printed as
// "call NAME ARGS => = result; out=value; ...".
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace ZarvoLoader
{
struct Functions;
struct CallHandles;
}

class CZarvoRunCalls
{
public:
    enum class Phase
    {
        Before,
        After,
        Step,
    };

    // Reads the script; an empty text on success.
    QString Load(const QString& path);
    bool IsEmpty() const { return m_Before.empty() && m_After.empty(); }
    // Calls the phase's lines in order, each printed through line; an empty text on success, else the call
    // that could not be made.
    QString Run(Phase phase, const ZarvoLoader::Functions& api, const ZarvoLoader::CallHandles& handles,
                const std::function<void(const QString&)>& line, int step = 0) const;
    bool HasStep(int step) const { return m_Steps.count(step) != 0; }
    // A line "step N": N, else 0.
    static int StepLine(const QString& line);
    // A line's words: blanks separate them, double quotes keep a word with blanks together.
    static QStringList Words(const QString& line);

private:
    std::vector<QStringList> m_Before;
    std::vector<QStringList> m_After;
    std::map<int, std::vector<QStringList>> m_Steps;
};
