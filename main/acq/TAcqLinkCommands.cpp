/*
 * Decides how a command number from the companion is answered: the number is looked up in a fixed
 * table, and that command's checks are tried in order against a snapshot of the state. The first
 * check that holds gives the refusal code; if none holds, the caller runs the action the table
 * names. The other functions encode reply codes and the status as bytes and cut texts and paths
 * out of the command's data.
 */
#include "acq/TAcqLinkCommands.h"

#include "acq/TAcqManager.h"

#include <QFile>

#include <algorithm>

namespace
{
using C = TAcqLinkCondition;
using A = TAcqLinkAction;

// Compared exactly, case included, with the protocol name in the state; a different spelling would
// make a running cleaning look like just another protocol.
const QString kQuickCleanProtocol = QStringLiteral("Quick Clean Protocol");
const QString kBackFlushProtocol = QStringLiteral("Back Flush Protocol");

// The tray commands refuse alike; each answers at once when the tray is where it would send it.
std::vector<TAcqLinkCheck> trayChecks(TAcqLinkCondition alreadyThere)
{
    return {{C::WorklistRunsNotPaused, 3}, {C::ProtocolRuns, 4}, {alreadyThere, 0}};
}

// The cleanings refuse alike, with the replies of the two cleaning protocols swapped.
std::vector<TAcqLinkCheck> cleaningChecks(qint16 quickCleanRuns, qint16 backFlushRuns)
{
    // The two named cleanings must stand before ProtocolRuns, which holds whenever either of them
    // does. A backflush asked for while Quick Clean Protocol runs is refused with 3, while Back
    // Flush Protocol runs with 4; another protocol gives 99.
    return {{C::WorklistRunsNotPaused, 2},
            {C::QuickCleanRuns, quickCleanRuns},
            {C::BackFlushRuns, backFlushRuns},
            {C::ProtocolRuns, 99},
            {C::TrayOut, 5}};
}
} // namespace

namespace TAcqLink
{
const std::vector<TAcqLinkCommand>& commands()
{
    // Where two conditions overlap, the narrower comes first: for abort, a finished worklist
    // answers 3 before NoWorklist, which holds as well, can answer 2. Numbers 2 and 12 share an
    // action but answer a running protocol with 3 and 4.
    static const std::vector<TAcqLinkCommand> table = {
        {1, "load worklist file", A::LoadWorklistFile, {{C::EditorHasSamples, 4}, {C::AcquisitionImpossible, 99}}},
        {2, "allow exit", A::AllowExit, {{C::WorklistRuns, 2}, {C::ProtocolRuns, 3}}},
        {3, "eject tray", A::EjectTray, trayChecks(C::TrayOut)},
        {4, "load tray", A::LoadTray, trayChecks(C::TrayIn)},
        {5,
         "run loaded worklist",
         A::RunWorklist,
         {{C::NoSamples, 1}, {C::WorklistRuns, 7}, {C::ProtocolRuns, 8}, {C::TrayOut, 99}, {C::NoData, 5}}},
        {6,
         "abort worklist",
         A::AbortWorklist,
         {{C::NoSamples, 1}, {C::NoWorklistAfterFinish, 3}, {C::NoWorklist, 2}, {C::PausedWhileProtocolRuns, 4}}},
        {7, "status", A::Status, {{C::NoSamples, 1}, {C::NoWorklistNoneFinished, 2}}},
        {8,
         "pause worklist",
         A::PauseWorklist,
         {{C::NoSamples, 1}, {C::NoWorklistAfterFinish, 4}, {C::NoWorklist, 2}, {C::Paused, 3}}},
        {9, "none", A::None, {}},
        {10, "backflush", A::Backflush, cleaningChecks(3, 4)},
        {11, "quick clean", A::QuickClean, cleaningChecks(4, 3)},
        {12, "allow exit", A::AllowExit, {{C::WorklistRuns, 2}, {C::ProtocolRuns, 4}}},
    };
    return table;
}

const TAcqLinkCommand* find(qint16 number)
{
    const std::vector<TAcqLinkCommand>& table = commands();
    const auto found = std::find_if(table.begin(), table.end(),
                                    [number](const TAcqLinkCommand& command) { return command.number == number; });
    // Points into the static table, so it stays valid; test it for null before passing the command
    // to refusal.
    return found == table.end() ? nullptr : &*found;
}

bool holds(TAcqLinkCondition condition, const TAcqLinkState& s)
{
    switch (condition)
    {
    case C::EditorHasSamples:
        return s.editorHasSamples;
    case C::AcquisitionImpossible:
        return !s.acquisitionEnabled;
    case C::NoSamples:
        return !s.editorHasSamples;
    case C::WorklistRuns:
        return s.worklistRuns;
    case C::WorklistRunsNotPaused:
        return s.worklistRuns && !s.worklistPaused;
    case C::ProtocolRuns:
        return s.protocolRuns;
    case C::QuickCleanRuns:
        return s.protocolRuns && s.protocolName == kQuickCleanProtocol;
    case C::BackFlushRuns:
        return s.protocolRuns && s.protocolName == kBackFlushProtocol;
    case C::TrayOut:
        return s.trayOut;
    case C::TrayIn:
        return !s.trayOut;
    case C::NoData:
        return s.dataLength <= 0;
    case C::NoWorklistAfterFinish:
        return !s.worklistRuns && s.worklistFinished;
    case C::NoWorklist:
        return !s.worklistRuns;
    case C::NoWorklistNoneFinished:
        return !s.worklistRuns && !s.worklistFinished;
    case C::PausedWhileProtocolRuns:
        return s.worklistPaused && s.protocolRuns;
    case C::Paused:
        return s.worklistPaused;
    }
    return false;
}

std::optional<qint16> refusal(const TAcqLinkCommand& command, const TAcqLinkState& state)
{
    for (const TAcqLinkCheck& check : command.checks)
        if (holds(check.condition, state))
            return check.reply;
    return std::nullopt;
}

QByteArray replyBytes(qint16 code)
{
    const quint16 value = quint16(code);
    // Low byte first whatever the machine's byte order: 101 becomes 0x65 0x00.
    const char bytes[2] = {char(value & 0xff), char(value >> 8)};
    return QByteArray(bytes, 2);
}

QByteArray statusReply(const TAcqLinkState& state, long row, long column)
{
    // Phases 1 to 3 leave tube and position at zero. An aborted worklist reports 2 even when it
    // also counts as finished, because that test comes first.
    quint8 phase = 0;
    quint8 tube = 0;
    quint16 position = 0;
    if (!state.worklistRuns && state.worklistAborted)
        phase = 2;
    else if (!state.worklistRuns && state.worklistFinished)
        phase = 1;
    else if (state.worklistPaused)
        phase = 3;
    else if (row == 0)
    {
        tube = 1;
        position = quint16(column);
    }
    else
    {
        // Wells are numbered along rows of 12: row 2, column 3 gives 12 + 3 = 15.
        position = quint16((row - 1) * 12 + column);
    }
    QByteArray reply = replyBytes(kReplyDone);
    reply.append(char(phase));
    reply.append(char(tube));
    reply.append(char(position & 0xff));
    reply.append(char(position >> 8));
    return reply;
}

QByteArray text(const QByteArray& data, int index)
{
    qsizetype start = 0;
    for (int skipped = 0; skipped < index; ++skipped)
    {
        const qsizetype end = data.indexOf('\0', start);
        if (end < 0)
            return QByteArray();
        start = end + 1;
    }
    // For data "a\0b\0" and index 2, start is 4, the size of the data, so there is no third text.
    if (start >= data.size())
        return QByteArray();
    const qsizetype end = data.indexOf('\0', start);
    return data.mid(start, end < 0 ? -1 : end - start);
}

QString path(const QByteArray& text)
{
    QString converted = QFile::decodeName(text);
    converted.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return converted;
}

QString sessionPath(const QByteArray& text)
{
    QString name = path(text);
    // Trailing separators go first, since the suffix would otherwise be put behind them.
    while (name.endsWith(QLatin1Char('/')))
        name.chop(1);
    return TAcqManager::sessionFileNameWithSuffix(name);
}
} // namespace TAcqLink
