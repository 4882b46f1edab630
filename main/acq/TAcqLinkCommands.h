// The companion's commands as data: each command's number, what it does when accepted and the checks that
// refuse it, in the order they are made; and the rules of its replies and data.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

// What an accepted command does; the manager runs it.
enum class TAcqLinkAction
{
    LoadWorklistFile,
    AllowExit,
    EjectTray,
    LoadTray,
    RunWorklist,
    AbortWorklist,
    Status,
    PauseWorklist,
    Backflush,
    QuickClean,
    None, // answered "no such command"
};

// A condition of the manager's state that refuses a command.
enum class TAcqLinkCondition
{
    EditorHasSamples,
    AcquisitionImpossible,
    NoSamples,
    WorklistRuns,
    WorklistRunsNotPaused,
    ProtocolRuns,
    QuickCleanRuns,
    BackFlushRuns,
    TrayOut,
    TrayIn,
    NoData,
    NoWorklistAfterFinish, // no worklist runs and the last one has finished
    NoWorklist,
    NoWorklistNoneFinished,
    PausedWhileProtocolRuns,
    Paused,
};

struct TAcqLinkCheck
{
    TAcqLinkCondition condition;
    qint16 reply;
};

struct TAcqLinkCommand
{
    qint16 number;
    const char* name;
    TAcqLinkAction action;
    std::vector<TAcqLinkCheck> checks;
};

// The manager's state as the checks read it.
struct TAcqLinkState
{
    bool editorHasSamples = false;
    bool acquisitionEnabled = true;
    bool worklistRuns = false;
    bool worklistPaused = false;
    bool protocolRuns = false;
    QString protocolName{};
    bool trayOut = false;
    bool worklistFinished = false;
    bool worklistAborted = false;
    int dataLength = 0;
};

namespace TAcqLink
{
constexpr qint16 kReplyDone = 0;
constexpr qint16 kReplyNoSamples = 1;
constexpr qint16 kReplyCannotOpen = 5;
constexpr qint16 kReplyReadOnly = 6;
constexpr qint16 kReplyImpossible = 99;
constexpr qint16 kReplyNoSuchCommand = 101;

const std::vector<TAcqLinkCommand>& commands();
// The command of that number; null for a number no command has.
const TAcqLinkCommand* find(qint16 number);
bool holds(TAcqLinkCondition condition, const TAcqLinkState& state);
// The reply of the first check that holds; none when the command is accepted.
std::optional<qint16> refusal(const TAcqLinkCommand& command, const TAcqLinkState& state);

// A reply code as its two bytes.
QByteArray replyBytes(qint16 code);
// The status command's reply: code 0 and the four status bytes. Row and column are the position the
// sequencer reported last, 1-based; row 0 is the tube numbered by the column.
QByteArray statusReply(const TAcqLinkState& state, long row, long column);
// The index-th zero-terminated text of a command's data, ending at its zero or at the end of the data;
// empty when the data hold fewer texts.
QByteArray text(const QByteArray& data, int index);
// A path the companion sends, in this platform's form: backslashes become slashes.
QString path(const QByteArray& text);
// The session file the run command names: the path without trailing separators, with ".FCS" appended
// unless its suffix is FCS in any case; empty for a path that names nothing.
QString sessionPath(const QByteArray& text);
} // namespace TAcqLink
