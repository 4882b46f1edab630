// The engine base's FCS keywords, its data-file compatibility test and its user names.
#include "legacy/engine/CZarvoAssayEngine.h"

#include "files/CZarvoFileException.h"
#include "files/ZarvoFcsFormat.h"
#include "generations/blue/ZarvoCompensationKeywords.h"
#include "legacy/drivers/CZarvoRunDriver.h"
#include "legacy/events/CZarvoEventDetection.h"
#include "legacy/events/CZarvoEventRepository.h"
#include "legacy/events/ZarvoLegacyForms.h"
#include "legacy/files/CZarvoFCSFile.h"
#include "legacy/files/ZarvoLegacyDataset.h"
#include "legacy/files/ZarvoLegacyText.h"
#include "legacy/gating/CZarvoGate.h"
#include "legacy/gating/CZarvoRegionGatingEngine.h"
#include "legacy/worklist/CZarvoWorklist.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>

namespace ZarvoLegacy
{
namespace
{
using ZarvoLegacyText::Format;

// The lookup's return code is dropped, so the caller gets whatever the lookup left in a string
// that starts empty. Code that must tell an absent keyword from an empty one, as for ZRV$SAMPLEID,
// calls GetKeywordValue itself.
std::string Value(const CZarvoFCSFile* file, const char* keyword)
{
    QString value;
    file->GetKeywordValue(QString::fromLatin1(keyword), value);
    return value.toStdString();
}

// The channel names of "$TR" by index; null where the assay names no channel.
const char* ChannelName(const std::string& assay, int index)
{
    // Both tables run from the highest fluorescence channel down to forward scatter, so "FS" is
    // index 5 in the six-channel table and 3 in the four-channel one. Reordering them would change
    // what a stored master channel means.
    static const char* const kSix[] = {"FL5", "FL4", "FL3", "FL2", "FL1", "FS"};
    static const char* const kFour[] = {"FL3", "FL2", "FL1", "FS"};
    if (assay == "6-Parameter Tivan-96")
        return index >= 0 && index < 6 ? kSix[index] : nullptr;
    if (assay == "SolvanePlus")
        return index >= 0 && index < 4 ? kFour[index] : nullptr;
    return nullptr;
}

// The inverse of ChannelName, giving -1 for a name outside the table.
int ChannelIndex(const std::string& assay, const std::string& name)
{
    const int count = assay == "6-Parameter Tivan-96" ? 6 : 4;
    // Every assay but the six-channel one borrows the SolvanePlus table. ChannelName therefore
    // never answers null inside the loop, where comparing a std::string with a null pointer would
    // be undefined. For such an assay "FL2" gives 1 and "FS" gives 3.
    const std::string table = assay == "6-Parameter Tivan-96" ? "6-Parameter Tivan-96" : "SolvanePlus";
    for (int i = 0; i < count; ++i)
        if (name == ChannelName(table, i))
            return i;
    return -1;
}

bool Among(const std::string& name, std::initializer_list<const char*> names)
{
    for (const char* each : names)
        if (name == each)
            return true;
    return false;
}
} // namespace

// Builds the "$TR" value as channel, comma, threshold. Under the Release rule, SolvanePlus with
// master 2 and threshold 50 gives "FL1,50". Only the assays that have a channel table look at
// master; for the others the assay name alone picks the channel.
std::string CZarvoAssayEngine::TriggerText(EZarvoTriggerRule rule, const std::string& assay, int master,
                                           int threshold)
{
    const char* channel = nullptr;
    switch (rule)
    {
    case EZarvoTriggerRule::Release:
        if (assay == "Ferrowin")
            channel = "FL2";
        else if (assay == "6-Parameter Tivan-96" || assay == "SolvanePlus")
            channel = ChannelName(assay, master);
        else
            channel = "FS";
        break;
    case EZarvoTriggerRule::List2004:
        if (Among(assay, {"MARLO", "Tramo", "MultiDrevane", "Solvane", "Orbanel", "SolvaneZOD", "SolvaneSSc",
                          "Halbrin4"}))
            channel = "FS";
        else if (assay == "6-Parameter Tivan-96")
            channel = ChannelName(assay, master);
        else
            channel = "FL2";
        break;
    case EZarvoTriggerRule::List2003:
        channel = Among(assay, {"MARLO", "Tramo", "MultiDrevane", "Solvane", "Orbanel", "SolvaneZOD"}) ? "FS" : "FL2";
        break;
    }
    // A master outside the table leaves channel null and the text empty. BeginReadFCS finds no
    // comma in such a value and leaves the master channel and threshold as they are.
    return channel ? Format("%s,%d", channel, threshold) : std::string();
}

namespace
{
// Splits on a comma followed by a space, so "A, B" gives two values but "A,B" stays one. The
// result is never empty: an empty input gives one empty string.
std::vector<std::string> SplitAccepted(const std::string& accepted)
{
    std::vector<std::string> values;
    size_t start = 0;
    for (;;)
    {
        const size_t at = accepted.find(", ", start);
        values.push_back(accepted.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos)
            return values;
        start = at + 2;
    }
}

// Turns a CZarvoFileException into the failure code 1; any other exception still reaches the
// caller.
template <typename Operation> int Guarded(Operation operation)
{
    try
    {
        return operation();
    }
    catch (const CZarvoFileException&)
    {
        return 1;
    }
}
} // namespace

// Overwrites the same two members that BeginReadFCS fills from a data file, so a call after a read
// replaces the file's names with the current user's.
void CZarvoAssayEngine::RefreshUserNames()
{
    GetCurrentUserInfo(m_strUserLoginName, m_strUserFullName);
}

// Answers 1 for success and 0 for failure, the reverse of the other int methods here, so callers
// must compare with 1.
int CZarvoAssayEngine::WriteFCSKeywordValuePair(CZarvoFCSFile* file, const std::string& keyword,
                                                const std::string& value)
{
    if (!file || !file->isOpen())
        return 0;
    // The position is taken before StartIfEmpty can add to the file, and an empty file counts as
    // position 0.
    const qint64 p = file->GetLength() == 0 ? 0 : file->pos();
    const int r = Guarded(
        [&]
        {
            ZarvoLegacyDataset::StartIfEmpty(*file);
            return ZarvoLegacyDataset::AddKeywords(*file, p, {{keyword, value}});
        });
    // Runs after a failure too, so the caller finds the file at the position it had before the
    // call.
    file->seek(p);
    return r == 0 ? 1 : 0;
}

int CZarvoAssayEngine::WriteCompensationMatrixFCS(CZarvoFCSFile* file)
{
    // With no event detection there is no matrix to write, and that counts as success.
    if (!m_pEventDetection)
        return 0;
    const CZarvoEventDetection& detection = *m_pEventDetection;
    const bool all = ZarvoCompensationKeywords::ForEach(
        detection.GetNumChannels() - 1,
        [&](int i, int j, const std::string& keyword)
        {
            // The writer answers 1 when it wrote.
            return WriteFCSKeywordValuePair(file, keyword,
                                            Format("%.4f", double(detection.GetColorCorrectionMatrixElement(i, j)))) ==
                   1;
        });
    return all ? 0 : 1;
}

// Changes an element only when its keyword is found and begins with a number; the rest keep their
// present values. The callback answers true in either case, so one missing element is not reported
// as a failure. As the writer stores four decimals, 0.12345678 comes back as 0.1235.
void CZarvoAssayEngine::ReadCompensationMatrixFCS(CZarvoFCSFile* file)
{
    if (!m_pEventDetection || !file)
        return;
    CZarvoEventDetection& detection = *m_pEventDetection;
    ZarvoCompensationKeywords::ForEach(detection.GetNumChannels() - 1,
                                       [&](int i, int j, const std::string& keyword)
                                       {
                                           QString text;
                                           float value = 0.0f;
                                           if (file->GetKeywordValue(QString::fromStdString(keyword), text) == 0 &&
                                               std::sscanf(text.toLatin1().constData(), "%f", &value) == 1)
                                               detection.SetColorCorrectionMatrixElement(i, j, value);
                                           return true;
                                       });
}

int CZarvoAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    bool written = true;
    // The first failure sticks: later calls skip the writer through the short circuit. The method
    // still runs to its end, so the date, time and worklist members are updated even when the
    // result is 1.
    const auto write = [&](const char* keyword, const std::string& value)
    {
        // The writer answers 1 when it wrote.
        written = written && WriteFCSKeywordValuePair(file, keyword, value) == 1;
    };
    write("ZRV$DILUTIONFACTOR", Format("%f", double(GetDilutionFactor())));
    write("ZRV$ORIGINALVOLUME", Format("%f", double(GetOriginalVolume())));
    CZarvoEventRepository* repository = GetActiveEventRepository();
    if (repository)
        write("ZRV$TOTALNUMREADINGS", Format("%d", repository->GetNumReadingsProcessed()));
    CZarvoRunDriver* runDriver = GetRunDriver();
    // Both values stay 0 unless there is an instrument driver and an active repository, yet their
    // keywords are written in either case.
    int speed = 0;
    float flow = 0.0f;
    if (m_pInstrumentDriver && repository)
    {
        GetCapillaryRunSpeed(speed);
        if (runDriver)
            runDriver->GetFlowConstant(flow);
    }
    write("ZRV$PUMPSAMPLESPEED", Format("%d", speed));
    write("ZRV$FLOWRATECAL", Format("%f", double(flow)));
    std::string version, name;
    GetVersion(version);
    GetName(name);
    // Needs both the engine's own flag and the trait of the current class set. The same value
    // decides the "$CYT" text here and the plate barcode at the end.
    const bool automation = m_bAutomationMode && CZarvoLegacyClasses::Current().Traits().automation;
    write("$CYT", automation ? "ZarvoLink Automation Server " + version : "Zarvo Tivan(tm), Fennoxar " + version);
    const int threshold = m_pEventDetection ? m_pEventDetection->GetMasterThreshold() : 0;
    // Without event detection the master is -1, which has no name in a channel table, so under the
    // Release rule the two table assays write an empty "$TR".
    const int master = m_pEventDetection ? m_pEventDetection->GetMasterChannel() : -1;
    write("$TR", TriggerText(CZarvoLegacyClasses::Current().Traits().trigger, name, master, threshold));
    write("ZRV$SAMPLEID", m_strSampleID);
    write("$SMNO", Format("%d", GetSampleCounter()));
    // Without a gate the name stays empty but the comma is still written: a count of 500 becomes
    // ",500", which EndReadFCS takes as a count with no gate.
    std::string gate;
    if (m_pTerminationGate)
        m_pTerminationGate->GetName(gate);
    write("ZRV$TERMINATIONCOUNT", gate + "," + std::to_string(m_nTerminationCount));
    static const char* const kRoles[] = {"None", "User", "Supervisor", "Administrator"};
    const int role = GetAccessRights();
    write("ZRV$ACCESSRIGHTS", role >= 0 && role <= 3 ? kRoles[role] : " ");
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The text is kept in the members as well as written, so the engine and the file hold the same
    // moment in local time.
    m_strAnalysisDate = Format("%02d-%s-%04d", local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900);
    m_strAnalysisTime = Format("%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    write("ZRV$ANALYSISDATE", m_strAnalysisDate);
    write("ZRV$ANALYSISTIME", m_strAnalysisTime);
    write("ZRV$USERNAME", m_strUserLoginName);
    write("ZRV$FULLUSERNAME", m_strUserFullName);
    // A live worklist replaces the stored name. Without one, an earlier name, such as one loaded
    // by BeginReadFCS, is written again; an empty name writes no keyword.
    if (m_pWorklist)
        m_strWorklistFileName = m_pWorklist->GetWorklistFileName();
    if (!m_strWorklistFileName.empty())
        write("ZRV$WORKLIST", m_strWorklistFileName);
    if (automation)
        write("ZRV$PLATEBARCODE", m_strPlateBarcode);
    return written ? 0 : 1;
}

// Restores the settings that BeginWriteFCS stored, all but the readings count and the termination
// setting, which EndReadFCS handles. Regions and gates are deleted first, so the gates must be in
// place again before EndReadFCS looks one up by name.
int CZarvoAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    if (m_pRegionGatingEngine)
    {
        m_pRegionGatingEngine->DeleteAllRegions();
        m_pRegionGatingEngine->DeleteAllGates();
    }
    std::string name;
    GetName(name);
    if (m_pEventDetection)
    {
        const std::string trigger = Value(file, "$TR");
        const size_t comma = trigger.find(',');
        // For "FS,120" the comma is at 2, so the name is "FS" and the number starts at 3. Without
        // a comma neither setting changes.
        if (comma != std::string::npos)
        {
            // The 2.5 builds know forward scatter (master channel 3) and take any other name for channel 1.
            const int channel = CZarvoLegacyClasses::Current().Traits().trigger == EZarvoTriggerRule::Release
                                    ? ChannelIndex(name, trigger.substr(0, comma))
                                : trigger.compare(0, comma, "FS") == 0 ? 3
                                                                        : 1;
            // An unknown channel name keeps the current master channel, but the threshold is still
            // taken from the file.
            if (channel >= 0)
                m_pEventDetection->SetMasterChannel(channel);
            m_pEventDetection->SetMasterThreshold(std::atoi(trigger.c_str() + comma + 1));
        }
    }
    // atof and atoi give 0 for text without a number, and the setters here are called regardless.
    SetDilutionFactor(float(std::atof(Value(file, "ZRV$DILUTIONFACTOR").c_str())));
    m_strAnalysisDate = Value(file, "ZRV$ANALYSISDATE");
    m_strAnalysisTime = Value(file, "ZRV$ANALYSISTIME");
    SetCapillaryRunSpeed(std::atoi(Value(file, "ZRV$PUMPSAMPLESPEED").c_str()));
    if (CZarvoRunDriver* runDriver = GetRunDriver())
    {
        QString flow;
        const bool present = file->GetKeywordValue(QStringLiteral("ZRV$FLOWRATECAL"), flow) == 0;
        // The default stands in only for an absent keyword; one that is present but holds no
        // number gives 0.
        runDriver->SetFlowConstant(present ? float(std::atof(flow.toLatin1().constData())) : 0.0995f);
    }
    SetOriginalVolume(float(std::atof(Value(file, "ZRV$ORIGINALVOLUME").c_str())));
    QString id;
    std::string counter;
    // The presence of ZRV$SAMPLEID decides what "$SMNO" means. With it, "$SMNO" is the sample
    // counter; without it, in a file whose "$CYT" names Fennoxar 2.0, "$SMNO" is the sample ID and
    // the counter has its own keyword. In any other file the ID is cleared and the counter becomes
    // 0.
    if (file->GetKeywordValue(QStringLiteral("ZRV$SAMPLEID"), id) == 0)
    {
        m_strSampleID = id.toStdString();
        counter = Value(file, "$SMNO");
    }
    else if (Value(file, "$CYT").find("Fennoxar 2.0") != std::string::npos)
    {
        m_strSampleID = Value(file, "$SMNO");
        counter = Value(file, "ZRV$SAMPLECOUNTER");
    }
    else
        m_strSampleID.clear();
    SetSampleCounter(std::atoi(counter.c_str()));
    m_strUserLoginName = Value(file, "ZRV$USERNAME");
    m_strUserFullName = Value(file, "ZRV$FULLUSERNAME");
    if (m_strUserLoginName.empty())
        m_strUserLoginName = "Unknown";
    if (m_strUserFullName.empty())
        m_strUserFullName = "Unknown";
    m_strWorklistFileName = Value(file, "ZRV$WORKLIST");
    return 0;
}

int CZarvoAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    const std::string readings = Value(file, "ZRV$TOTALNUMREADINGS");
    // A zero, negative or unreadable count leaves the repository's number alone.
    if (!readings.empty() && std::atol(readings.c_str()) > 0 && GetActiveEventRepository())
        GetActiveEventRepository()->SetNumReadingsProcessed(int(std::atol(readings.c_str())));
    const std::string termination = Value(file, "ZRV$TERMINATIONCOUNT");
    if (termination.empty())
        return 0;
    const size_t comma = termination.find(',');
    const std::string gateName = comma == std::string::npos ? std::string() : termination.substr(0, comma);
    // A value without a comma is read as a bare count: "500" gives 500 and no gate.
    const int count = std::atoi(termination.c_str() + (comma == std::string::npos ? 0 : comma + 1));
    if (gateName.empty())
        return SetTerminationCount(count, nullptr), 0;
    CZarvoGate* gate = nullptr;
    // A named gate that can't be found fails the call and leaves the termination setting
    // unchanged, though the readings count above has already been applied.
    if (!m_pRegionGatingEngine || m_pRegionGatingEngine->FindGate(gateName, gate) != 0 || !gate)
        return 1;
    SetTerminationCount(count, gate);
    return 0;
}

// Every dataset must pass, not just the first: each needs the FCS3.0 mark, a successful parse, an
// accepted keyword value and a "$NEXTDATA" entry. A file exception counts as not compatible.
bool CZarvoAssayEngine::IsAssayCompatible(CZarvoFCSFile* file, const std::string& keyword,
                                          const std::string& accepted, bool checkVersion)
{
    if (!file || !file->isOpen())
        return false;
    const int count = file->GetNumDatasets();
    if (count < 1 || count > kMaxCompatibleDatasets)
        return false;
    const std::vector<std::string> values = SplitAccepted(accepted);
    std::string cyt;
    const int walked = Guarded(
        [&]
        {
            for (int i = 0; i < count; ++i)
            {
                qint64 offset = 0;
                char version[6] = {};
                // The order matters, since the block is read from where SeekToDataset left the
                // file. The six bytes have no terminator, so the string is built with an explicit
                // length.
                if (file->GetDatasetOffset(i, offset) != 0 || file->SeekToDataset(i) != 0 ||
                    file->ReadBlock(version, 6) != 6 || std::string(version, 6) != "FCS3.0")
                    return 1;
                if (file->ParseDataset(i) != 0)
                    return 1;
                QString value, next;
                if (file->GetKeywordValue(QString::fromStdString(keyword), value) != 0 ||
                    file->GetKeywordValue(QStringLiteral("$NEXTDATA"), next) != 0)
                    return 1;
                bool matched = false;
                // The match is exact, including case and spaces.
                for (const std::string& v : values)
                    matched = matched || value.toStdString() == v;
                if (!matched)
                    return 1;
                // With the version check on, this reuses value for the "$CYT" text, so it must
                // come after the match above. Each pass overwrites cyt, so the version compared at
                // the end is that of the last dataset.
                if (checkVersion && file->GetKeywordValue(QStringLiteral("$CYT"), value) != 0)
                    return 1;
                cyt = value.toStdString();
            }
            return 0;
        });
    if (walked != 0)
        return false;
    if (!checkVersion)
        return true;
    // The prefixes are removed in this order because the second one only reaches the front once
    // the first is gone: "Zarvo Tivan(tm), Fennoxar 2.0" becomes "Fennoxar 2.0", then "2.0".
    for (const char* prefix : {"Zarvo Tivan(tm), ", "Fennoxar "})
        if (cyt.rfind(prefix, 0) == 0)
            cyt.erase(0, std::char_traits<char>::length(prefix));
    const std::string host = QCoreApplication::applicationVersion().toStdString();
    // Only the first three characters count, so a file marked "2.0" matches any host version that
    // starts with "2.0". A version shorter than three characters on either side is not compatible.
    return cyt.size() >= 3 && host.size() >= 3 && cyt.compare(0, 3, host, 0, 3) == 0;
}
} // namespace ZarvoLegacy
