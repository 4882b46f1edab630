// The engine's own keywords in FCS data sets: writing them, reading them back and telling whether a file
// belongs to the engine.
#include "engine/CZarvoAssayEngine.h"
#include "engine/ZarvoWrittenVersion.h"
#include "engine/IZarvoEngineForm.h"

#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "base/CZarvoUtility.h"
#include "base/ZarvoAccessRights.h"
#include "events/CZarvoEventDetection.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/ZarvoFcsFormat.h"
#include "gating/CZarvoGate.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "platform/ZarvoClock.h"
#include "worklist/CZarvoWorklist.h"

#include <QDateTime>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace
{
using namespace ZarvoFcsFormat;

// The calibration channels of the run driver that the high-gain flags describe, in keyword order.
struct HighGainChannel
{
    // Completes the keyword "ZRV$HIGHGAIN.", so "SSC" stands for "ZRV$HIGHGAIN.SSC" in the data
    // set.
    const char* suffix;
    // The number handed to IsHighCalibrationVoltageSet when writing and to ResetPMTVoltage when
    // reading. It is not the row's position in the table: "SSC" comes first but is channel 3.
    int channel;
};
// Both BeginWriteFCS and BeginReadFCS walk this table. A renamed suffix would no longer be found
// in data sets already written, and a flag that is not found reads as high.
const HighGainChannel kHighGainChannels[] = {{"SSC", 3}, {"GRN", 2}, {"YEL", 0}, {"RED", 1},
                                             {"NIR", 4}, {"RED2", 5}, {"BLUV", 12}};

QString Int(long long value)
{
    return QString::number(value);
}

// "%f": six decimals in the C locale.
QString Float(double value)
{
    return QString::number(value, 'f', 6);
}

// C scanf semantics: the leading number of the text, 0 when there is none. Clamped to int so that a
// huge value cannot wrap.
int ScanInt(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    // strtoll skips leading blanks and stops at the first character that is no digit: "12abc"
    // gives 12, "abc" and an empty text give 0.
    const long long value = std::strtoll(bytes.constData(), nullptr, 10);
    // Without the clamp "4294967296" would be cut down to 0; here it becomes INT_MAX.
    return int(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// Scans like ScanInt but keeps the full 64 bits; a number too long even for those ends at the
// limit of the type.
long long ScanLong(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::strtoll(bytes.constData(), nullptr, 10);
}

float ScanFloat(const QString& text)
{
    const QByteArray bytes = text.toLatin1();
    return std::strtof(bytes.constData(), nullptr);
}

// The most readings one data set can count: forty days at the fastest raw-data rate of the instruments
// (100 kHz); a value beyond it, a negative one or one that is no whole number is no instrument's.
constexpr long long kMaxReadings = 40LL * 24 * 3600 * 100000;
// A termination count is set through an int of the interface.
constexpr long long kMinTerminationCount = INT_MIN;
// Both limits are those of int, so a termination count that passed BoundedInteger fits a long on
// every platform.
constexpr long long kMaxTerminationCount = INT_MAX;

// A whole number, blanks around it allowed, within low..high; false for anything else.
bool BoundedInteger(const QString& text, long long low, long long high, long long& value)
{
    // Trimming matters for blanks at the end: strtoll skips only the leading ones, and the
    // end-of-text test below would refuse "500 ".
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty())
        return false;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it, so an ERANGE left by an earlier call
    // would refuse a good number.
    errno = 0;
    const long long number = std::strtoll(bytes.constData(), &end, 10);
    // The end pointer refuses text without digits and text with anything behind them: "12a" stops
    // at the "a", "1.5" at the point. ERANGE refuses a number that strtoll had to cut to its own
    // limit.
    if (errno == ERANGE || end == bytes.constData() || *end != '\0' || number < low || number > high)
        return false;
    // Written only on success; after a refusal the caller's variable still holds what it held
    // before.
    value = number;
    return true;
}

// A keyword's value in the data set read last; false (text as the file leaves it) when it has none.
bool KeywordValue(CZarvoFCSFile* file, const char* keyword, QString& text)
{
    return file->GetKeywordValue(QLatin1String(keyword), text) == 0;
}

// A keyword's value into target when the data set has it; target keeps its value otherwise.
void TakeKeyword(CZarvoFCSFile* file, const char* keyword, QString& target)
{
    // The lookup goes into a local, so a miss cannot disturb target.
    QString text;
    if (KeywordValue(file, keyword, text))
        target = text;
}

// Gives a new random value on each call, in braces and lower case. Where two members must agree,
// the result has to be copied, as GenerateRunGuid does.
QString Guid()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toLower();
}

// Reads all of count or reports false. The file position is moved, so a caller that must leave the
// file at the start of its data set has to seek back itself.
bool ReadExactly(CZarvoFCSFile* file, qint64 position, char* buffer, qint64 count)
{
    // A block that ends exactly at the end of the file passes. Checking before the seek keeps
    // offsets taken from a damaged file from reaching the read.
    if (position < 0 || count < 0 || position + count > file->GetLength())
        return false;
    file->Seek(position, 0);
    return file->ReadBlock(buffer, quint32(count)) == quint32(count);
}

// The TEXT of the data set at start split into pairs, with the HEADER; false when it does not fit the file.
bool ReadTextPairs(CZarvoFCSFile* file, qint64 start, Header& header, QByteArray& text,
                   std::vector<TextPair>& pairs, qint64& textOffset)
{
    char bytes[kHeaderSize];
    if (!ReadExactly(file, start, bytes, kHeaderSize))
        return false;
    QString reason;
    ReadOptions options = file->GetReadOptions();
    if (ParseHeader(QByteArrayView(bytes, kHeaderSize), options, header, reason) != 0)
        return false;
    // textEnd names the last byte of the TEXT, not the one behind it: 256 to 1279 makes 1024
    // bytes.
    const qint64 length = header.textEnd - header.textBegin + 1;
    // The TEXT must lie behind the HEADER and hold at least its delimiter and one more byte. Since
    // textEnd is itself a byte of the segment, a sum equal to the file length is already outside.
    if (header.textBegin < kHeaderSize || length < 2 || start + header.textEnd >= file->GetLength())
        return false;
    QByteArray raw(length, Qt::Uninitialized);
    if (!ReadExactly(file, start + header.textBegin, raw.data(), length))
        return false;
    // Absolute position of the first character of text, one behind the leading delimiter.
    // EndWriteFCS adds the positions within a pair to it to find the place of a value in the file.
    textOffset = start + header.textBegin + 1;
    // The first byte of the TEXT is the delimiter itself. It is passed on separately, and the
    // positions in pairs count from the byte after it.
    text = raw.mid(1);
    return SplitText(text, raw.at(0), true, pairs);
}

// A keyword that is missing or holds no number gives 0, which lets EndWriteFCS take the larger of
// this and the HEADER's offset without a separate test.
qint64 PairNumber(const std::vector<TextPair>& pairs, const char* keyword)
{
    qint64 value = 0;
    const TextPair* pair = FindPair(pairs, keyword);
    if (!pair || !ParseNumber(pair->value.text, value, true))
        return 0;
    return value;
}

// The values of a compatibility test: ", "-separated; a separator at the very start is part of the value.
QStringList SplitValues(const QString& text)
{
    QStringList values;
    QString rest = text;
    while (!rest.isEmpty())
    {
        // "4, 5, 6" gives three values. The test below is for more than 0, so a separator at the
        // very front ends the splitting and the whole rest becomes one value: "a, , b" gives "a"
        // and ", b". It also means that no empty value is ever produced.
        const int at = rest.indexOf(QStringLiteral(", "));
        if (at > 0)
        {
            values << rest.left(at);
            rest = rest.mid(at + 2);
        }
        else
        {
            values << rest;
            rest.clear();
        }
    }
    return values;
}

// The first characters of the version in a "$CYT" value: prefix, ", ", name, blank, version.
std::optional<QByteArray> WrittenVersion(const QByteArray& cyt, int length = 3)
{
    // Values with this prefix hold the version at a fixed place, 11 characters behind the prefix,
    // so no comma or blank is searched for. "Zarvo Tivan-96, " as written by BeginWriteFCS does
    // not match it because of the "(tm)".
    static const QByteArray kOldPrefix = "Zarvo Tivan(tm)";
    if (cyt.startsWith(kOldPrefix))
        return cyt.mid(kOldPrefix.size() + 11, length);
    const qsizetype comma = cyt.indexOf(", ");
    if (comma < 0)
        return std::nullopt;
    // The search starts behind the ", " so that the blank found is the one after the name. In
    // "Zarvo Vimo2, Assay 3.1.4" the comma is at 11, the blank at 18, and three characters from 19
    // give "3.1". The name itself must therefore hold no blank.
    const qsizetype blank = cyt.indexOf(' ', comma + 2);
    if (blank < 0)
        return std::nullopt;
    // Gives fewer characters than length when the value ends earlier.
    return cyt.mid(blank + 1, length);
}
} // namespace

// Makes the parser above available outside this file, so other code reads the version by the same
// rules as IsAssayCompatible.
std::optional<QByteArray> ZarvoWrittenSoftwareVersion(const QByteArray& cyt, int length)
{
    return WrittenVersion(cyt, length);
}

// ---------------------------------------------------------------------------------------------------
// Writing

// Keywords go behind the TEXT, so they may only be appended while nothing follows it: a pair written
// after the DATA segment was laid down would overwrite events.
bool CZarvoAssayEngine::WriteFCSKeywordValuePair(CZarvoFCSFile* file, const QString& keyword, const QString& value)
{
    if (!file)
        return false;
    const qint64 start = file->GetPosition();
    CZarvoKeywordWriter::Target target;
    bool written = false;
    // The TEXT must be the last thing in the file: with start 0 and textEnd 999 the length has to
    // be 1000. As BeginWriteFCS appends pair after pair, AppendToText has to keep the recorded end
    // of the TEXT in step, or the second pair would be refused here.
    if (CZarvoKeywordWriter::OpenTarget(file, true, target) == 0 && file->GetLength() == start + target.textEnd + 1)
    {
        // The writer takes the delimiter the TEXT already uses, since the whole segment is split
        // by a single one.
        CZarvoKeywordWriter writer(target.delimiter);
        writer.Add(QByteArrayView(keyword.toLatin1()), value);
        written = CZarvoKeywordWriter::AppendToText(file, target, writer.Text()) == 0;
    }
    // Goes back on success and failure alike. The position marks the start of the data set for the
    // next call, so without this the following pair would look for its HEADER in the wrong place.
    file->Seek(start, 0);
    return written;
}

void CZarvoAssayEngine::GeneratePlateGuid()
{
    m_strPlateID = Guid();
}

// A fresh run is its own original, so both members get the same value. They part only when a data
// set is read back: BeginReadFCS restores the original and draws a new run GUID.
void CZarvoAssayEngine::GenerateRunGuid()
{
    m_strOriginalRunGuid = Guid();
    m_strRunGuid = m_strOriginalRunGuid;
}

// Only keeps the text. EndWriteFCS turns it into the ANALYSIS segment later, and EndReadFCS fills
// the same member from a file.
int CZarvoAssayEngine::AddAnalysisDataToFCSDataset(const QString& text)
{
    m_strAnalysisText = text;
    return 0;
}

// Every pair is attempted; the data set is reported unwritten when any pair was refused, since a data
// set without, say, its $PAR cannot be read back.
int CZarvoAssayEngine::BeginWriteFCS(CZarvoFCSFile* file)
{
    CZarvoEventRepository* repository = m_pActiveEventRepository;
    CZarvoRunDriver* run = GetRunDriver();
    CZarvoEventDetection* detection = m_pEventDetection;
    // Needs both the driver and the repository; without either, the pump speed and the flow
    // constant are written as 0.
    const bool instrument = m_pInstrumentDriver && repository;

    // State the keywords describe, refreshed first.
    if (repository)
    {
        // The later of the two times is kept, so an older stamp of the repository cannot move the
        // analysis time back.
        qint64 stamp = 0;
        if (repository->GetTimeStamp(stamp) == 0)
            m_llAnalysisTime = std::max(m_llAnalysisTime, stamp);
    }
    if (m_pActiveWorklist)
        m_pActiveWorklist->GetWorklistFileName(m_strWorklistFileName);
    // The test for a positive rate guards the division; 100000 readings a second give a time step
    // of 0.00001.
    if (repository && run && run->GetRawDataRate() > 0)
        repository->SetTimeStepFactor(1.0 / run->GetRawDataRate());

    // The order of the tests decides: automation mode comes before any instrument, and three
    // channels are tested before the Vimo2 connection. Without a run driver the last branch is
    // taken. The instrument prefixes end in ", ", which WrittenVersion searches for when the value
    // is read back.
    QString cyt;
    if (m_bAutomationMode)
        cyt = QStringLiteral("ZarvoLink AutomationSrv ");
    else if (run && run->GetSupportedNumChannels() == 3)
        cyt = QStringLiteral("Zarvo Tivan-96, ");
    else if (run && run->IsConnectedToVimo2Instrument())
        cyt = QStringLiteral("Zarvo Vimo2, ");
    else if (run && run->GetSupportedNumChannels() == 14)
        cyt = QStringLiteral("Zarvo Talvorin3L, ");
    else
        cyt = QStringLiteral("Zarvo TalvorinHT, ");
    QString name;
    QString version;
    GetName(name);
    GetVersion(version);
    // Name, one blank, version: WrittenVersion relies on this order. The cut at 255 characters
    // takes from the end, thus from the version first.
    cyt = (cyt + name + QLatin1Char(' ') + version).left(255);

    const int master = detection ? detection->GetMasterChannel() : -1;
    const long threshold = detection ? detection->GetMasterThreshold() : 0;
    // Stays empty when the master channel has no parameter; "$TR" then starts with its comma and
    // still carries the threshold.
    QString trigger;
    int parameter = -1;
    if (repository && repository->GetParamsForChannel(master, parameter) == 0 && parameter >= 0)
    {
        QString longName;
        repository->GetParameterName(parameter, longName, trigger);
    }

    long count = 0;
    // Stays empty without a termination gate. The keyword then reads ",5000" for a count of 5000,
    // which RestoreCountKeywords takes as a count without a gate.
    QString gateName;
    if (m_pTerminationGate)
        m_pTerminationGate->GetName(gateName);
    count = m_lnTerminationCount;

    // Indexed by the value of GetAccessRights; a value outside 0..3 is written as a single blank
    // instead of reading past the table.
    static const char* const kRoles[] = {"None", "User", "Supervisor", "Administrator"};
    const int role = GetAccessRights();

    float flowConstant = 0.0f;
    if (instrument && run)
        run->GetFlowConstant(flowConstant);
    int laserMask = 0;
    for (int line = 0; line < 3; ++line)
    {
        bool on = false;
        if (run && run->GetLaserLineState(line, on) == 0 && on)
            laserMask |= 1 << line;
    }

    using Pairs = std::vector<std::pair<QString, QString>>;
    // The pairs are gathered before any is written, so that the generation form can change the
    // whole list while the file is still untouched.
    Pairs pairs;
    const auto add = [&pairs](const QString& keyword, const QString& value) { pairs.emplace_back(keyword, value); };
    // Leaves out an empty value altogether, where add writes the keyword regardless. For the plate
    // and run keywords this matters on reading: TakeKeyword keeps the engine's present value when
    // the keyword is missing.
    const auto text = [&add](const char* keyword, const QString& value) {
        if (!value.isEmpty())
            add(QLatin1String(keyword), value);
    };

    add("$PAR", Int(repository ? repository->GetNumParameters() : 0));
    add("ZRV$DILUTIONFACTOR", Float(m_fDilutionFactor));
    add("ZRV$ORIGINALVOLUME", Float(m_fOriginalVolume));
    if (repository)
        add("ZRV$TOTALNUMREADINGS", Int(repository->GetNumReadingsProcessed()));
    add("ZRV$PUMPSAMPLESPEED", Int(instrument ? m_nCapillaryRunSpeed : 0));
    add("ZRV$FLOWRATECAL", Float(flowConstant));
    add("$CYT", cyt);
    add("$TR", trigger + QLatin1Char(',') + Int(threshold));
    add("ZRV$SAMPLEID", m_strSampleID);
    add("$SMNO", Int(m_nSampleCounter));
    add("ZRV$TERMINATIONCOUNT", gateName + QLatin1Char(',') + Int(count));
    add("ZRV$ACCESSRIGHTS", role >= 0 && role <= 3 ? QLatin1String(kRoles[role]) : QStringLiteral(" "));
    // Date and time come from the same member, and BeginReadFCS needs both keywords to set it
    // again.
    add("ZRV$ANALYSISDATE", DateText(m_llAnalysisTime));
    add("ZRV$ANALYSISTIME", TimeText(m_llAnalysisTime));
    add("ZRV$USERNAME", m_strUserName);
    add("ZRV$FULLUSERNAME", m_strFullUserName);
    text("ZRV$WORKLIST", m_strWorklistFileName);
    if (m_bAutomationMode)
        add("ZRV$PLATEBARCODE", m_strPlateBarcode);
    if (m_shInstrumentType != 0)
        add("ZRV$INSTRUMENTTYPE", Int(m_shInstrumentType));
    // Without event detection there are no channels and no gain keywords. The keyword counts from
    // 0, as in "ZRV$CHANNEL0FINEGAIN", and BeginReadFCS builds the same names.
    const int channels = detection ? detection->GetNumChannels() : 0;
    for (int channel = 0; channel < channels; ++channel)
        add(QStringLiteral("ZRV$CHANNEL%1FINEGAIN").arg(channel), Int(detection->GetSoftwareFineGain(channel)));
    // -1 stands for no channel, which is also what EndReadFCS sets when the keyword is missing.
    add("ZRV$CHANNELFORAREAWIDTH", Int(detection ? detection->GetChannelForAreaWidthCalc() : -1));
    add("ZRV$AREASCALE", Int(detection ? detection->GetAreaScale() : 0));
    add("ZRV$WIDTHSCALE", Int(detection ? detection->GetWidthScale() : 0));
    add("ZRV$HIGHCONCTRIGGER", Int(m_lnHighConcentrationTrigger));
    // The well goes out under two keywords; BeginReadFCS asks for "$WELLID" first and for the
    // engine's own one only if that fails.
    if (!m_strCurrentWellNo.isEmpty())
    {
        add("ZRV$WELL", m_strCurrentWellNo);
        add("$WELLID", m_strCurrentWellNo);
    }
    text("$PLATEID", m_strPlateID);
    text("$PLATENAME", m_strPlateName);
    text("ZRV$ORIGINALRUNGUID", m_strOriginalRunGuid);
    text("ZRV$RUNGUID", m_strRunGuid);
    text("$COMMENT", m_strComment);
    add("ZRV$REFRESHRATE", Int(m_nRefreshRate));
    for (const HighGainChannel& gain : kHighGainChannels)
        add(QStringLiteral("ZRV$HIGHGAIN.") + QLatin1String(gain.suffix),
            run && run->IsHighCalibrationVoltageSet(gain.channel) ? QStringLiteral("1") : QStringLiteral("0"));
    add("ZRV$LASERACTIVATIONMASK", Int(laserMask));

    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kWrittenKeywords))
        form->EditWrittenKeywords(*this, pairs);
    // The call stands before "&& all" on purpose: the other way round, the first refused pair
    // would keep all later ones from being tried.
    bool all = true;
    for (const auto& [keyword, value] : pairs)
        all = WriteFCSKeywordValuePair(file, keyword, value) && all;
    return all ? 0 : 1;
}

void CZarvoAssayEngine::WriteCompensationMatrixFCS(CZarvoFCSFile* file)
{
    if (!m_pEventDetection)
        return;
    // One channel is left out of the matrix, and a detection with five channels uses a matrix of
    // three. With one channel or none the loops do not run at all.
    int n = m_pEventDetection->GetNumChannels() - 1;
    if (n == 4)
        n = 3;
    // The keyword numbers run against the matrix indices: for n = 3, element (0, 1) is written
    // under the pair (3, 2). The diagonal is left out. ReadCompensationMatrixFCS uses the same
    // mapping, and the two must be changed together.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j)
                WriteFCSKeywordValuePair(file, CompensationKeyword(n - i, n - j),
                                         QString::number(m_pEventDetection->GetColorCorrectionMatrixElement(i, j),
                                                         'f', 4));
}

// The ANALYSIS segment goes behind the data set's last segment; its offsets go into the HEADER and into
// the two fixed-width TEXT slots the data set's opening reserved. Offsets beyond eight digits cannot be
// recorded in those slots, so such a data set is reported rather than given an unreachable segment.
int CZarvoAssayEngine::EndWriteFCS(CZarvoFCSFile* file)
{
    // A form that writes its own results ends the call here with success, as does an empty
    // analysis text below: having nothing to write is no failure.
    if (m_pGenerationForm && !m_pGenerationForm->WritesBaseResults())
        return 0;
    if (m_strAnalysisText.isEmpty())
        return 0;
    if (!file)
        return 1;
    const qint64 start = file->GetPosition();
    Header header;
    QByteArray text;
    std::vector<TextPair> pairs;
    qint64 textOffset = 0;
    if (!ReadTextPairs(file, start, header, text, pairs, textOffset))
    {
        file->Seek(start, 0);
        return 1;
    }
    // Large data sets keep their DATA offsets in the TEXT only.
    const qint64 dataEnd = std::max(header.dataEnd, PairNumber(pairs, "$ENDDATA"));
    // Offset of the last used byte, counted from the start of the data set. With the TEXT ending
    // at 4095 and the DATA at 9999, an analysis of 200 characters runs from 10000 to 10199.
    const qint64 last = std::max(header.textEnd, dataEnd);
    // One byte for each character, so the size below is the length of the segment in the file.
    const QByteArray analysis = m_strAnalysisText.toLatin1();
    const qint64 begin = last + 1;
    const qint64 end = last + analysis.size();
    const TextPair* beginPair = FindPair(pairs, "$BEGINANALYSIS");
    const TextPair* endPair = FindPair(pairs, "$ENDANALYSIS");
    // All conditions are tested before the first write: both slots exist, both numbers fit them,
    // and the data set is the last in the file. A refused data set is thus left exactly as it was.
    QByteArray beginText;
    QByteArray endText;
    if (!beginPair || !endPair ||
        !FormatFixedWidth(begin, beginPair->value.end - beginPair->value.begin, beginText) ||
        !FormatFixedWidth(end, endPair->value.end - endPair->value.begin, endText) || start + last + 1 != file->GetLength())
    {
        file->Seek(start, 0);
        return 1;
    }
    const QByteArray fields = FormatHeaderField(begin) + FormatHeaderField(end);
    // The HEADER's offsets are fields of eight characters from byte 10 on, in pairs for TEXT, DATA
    // and ANALYSIS; the third pair starts at 10 + 4 * 8 = 42.
    file->Seek(start + 42, 0);
    file->WriteBlock(fields.constData(), quint32(fields.size()));
    // The slots are overwritten in place at their exact width, so no other byte of the TEXT moves
    // and the offsets already recorded stay true.
    file->Seek(textOffset + beginPair->value.begin, 0);
    file->WriteBlock(beginText.constData(), quint32(beginText.size()));
    file->Seek(textOffset + endPair->value.begin, 0);
    file->WriteBlock(endText.constData(), quint32(endText.size()));
    // This position is the present end of the file, so the write extends the file and covers
    // nothing.
    file->Seek(start + begin, 0);
    file->WriteBlock(analysis.constData(), quint32(analysis.size()));
    file->Seek(start, 0);
    return 0;
}

// ---------------------------------------------------------------------------------------------------
// Reading

int CZarvoAssayEngine::BeginReadFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // The persistence engine has just attached the repository to the region-gating engine, which dropped
    // every region and gate; nothing is left to delete here.
    CZarvoRunDriver* run = GetRunDriver();
    QString text;

    // Restoration rows: keyword, then what a present value (or its absence) restores.
    struct Row
    {
        const char* keyword;
        void (*restore)(CZarvoAssayEngine& engine, bool present, const QString& value);
    };
    // A missing trigger gives 500 and a missing refresh rate 0, while the two spillover members
    // keep what they hold.
    static const Row kRows[] = {
        {"ZRV$DILUTIONFACTOR", [](CZarvoAssayEngine& e, bool, const QString& v) { e.SetDilutionFactor(ScanFloat(v)); }},
        {"ZRV$PUMPSAMPLESPEED", [](CZarvoAssayEngine& e, bool, const QString& v) { e.SetCapillaryRunSpeed(ScanInt(v)); }},
        {"ZRV$ORIGINALVOLUME", [](CZarvoAssayEngine& e, bool, const QString& v) { e.SetOriginalVolume(ScanFloat(v)); }},
        {"ZRV$HIGHCONCTRIGGER",
         [](CZarvoAssayEngine& e, bool p, const QString& v) { e.m_lnHighConcentrationTrigger = p ? ScanInt(v) : 500; }},
        {"ZRV$REFRESHRATE", [](CZarvoAssayEngine& e, bool p, const QString& v) { e.m_nRefreshRate = p ? ScanInt(v) : 0; }},
        {"$SPILLOVER", [](CZarvoAssayEngine& e, bool p, const QString& v) { if (p) e.m_strSpillover = v; }},
        {"ZRV$SPILLOVERUUID", [](CZarvoAssayEngine& e, bool p, const QString& v) { if (p) e.m_strSpilloverUUID = v; }},
    };
    // Without a generation form every keyword is read. With one, the form can exclude a keyword.
    const auto reads = [this](const char* keyword) {
        return !m_pGenerationForm || m_pGenerationForm->ReadsKeyword(QLatin1String(keyword));
    };
    for (const Row& row : kRows)
    {
        // A keyword the form excludes leaves its setting untouched; it does not fall back to the
        // default for a missing one.
        if (!reads(row.keyword))
            continue;
        const bool present = KeywordValue(file, row.keyword, text);
        row.restore(*this, present, text);
    }

    // The form takes over the laser lines as well as the high-gain flags, since both stand in the
    // other branch.
    if (IZarvoEngineForm* form = GenerationForm(IZarvoEngineForm::kCalibrationVoltages))
        form->ReadCalibrationVoltages(*this, file);
    else
    {
        // Only "1" means high; a missing flag too.
        for (const HighGainChannel& gain : kHighGainChannels)
        {
            const bool present =
                file->GetKeywordValue(QStringLiteral("ZRV$HIGHGAIN.") + QLatin1String(gain.suffix), text) == 0;
            if (run)
                ResetPMTVoltage(gain.channel, !present || text == QLatin1String("1"));
        }
        const int lasers = KeywordValue(file, "ZRV$LASERACTIVATIONMASK", text) ? ScanInt(text) : 7;
        if (run)
            for (int line = 0; line < 3; ++line)
                run->SetLaserLineState(line, (lasers & (1 << line)) != 0);
    }

    // A settings file stops here: the instrument type, analysis time, sample, user, well and plate
    // of the engine stay as they are, and no new run GUID is drawn.
    if (file->isSettingsFile())
    {
        if (m_pActiveEventRepository && reads("$P1R"))
        {
            KeywordValue(file, "$P1R", text);
            m_pActiveEventRepository->SetLinearScale(text.isEmpty() ? 4096 : ScanInt(text));
        }
        return 0;
    }

    // Clamped to the range of short before the cast, so a huge number cannot wrap into a valid
    // type. Without the keyword the type set before remains.
    if (KeywordValue(file, "ZRV$INSTRUMENTTYPE", text))
        m_shInstrumentType = short(std::clamp(ScanInt(text), -32768, 32767));
    // The detection is rebuilt when the data set's type differs from the connected instrument's.
    // This has to come before the fine gains are read, because that loop runs over the detection's
    // number of channels.
    if (m_shInstrumentType != m_shConnectedInstrumentType && m_pEventDetection)
    {
        // Types not named in the switch get four channels.
        int channels = 4;
        switch (m_shInstrumentType)
        {
        case 4: channels = 5; break;
        case 5:
        case 6: channels = 6; break;
        case 7: channels = 8; break;
        case 9: channels = 14; break;
        default: break;
        }
        m_pEventDetection->Shutdown();
        if (m_pEventDetection->Initialize(m_pActiveEventRepository, channels, channels, 5000,
                                          run ? run->GetNumBitsPerSample() : 12, this) != 0)
        {
            // A detection that cannot be set up again leaves the engine unusable for this data
            // set, so the whole engine is shut down and the read reported as failed.
            Shutdown();
            return 1;
        }
    }

    QString date;
    QString time;
    if (KeywordValue(file, "ZRV$ANALYSISDATE", date) && KeywordValue(file, "ZRV$ANALYSISTIME", time))
    {
        // "7-Mar-2024" gives day 7, the month name "MAR" for MonthNumber and year 2024. A part
        // that is missing counts as 0, and a date with a 0 in it is not used.
        const QStringList d = date.split(QLatin1Char('-'));
        const QStringList t = time.split(QLatin1Char(':'));
        const int day = d.size() > 0 ? ScanInt(d[0]) : 0;
        const int month = d.size() > 1 ? MonthNumber(d[1].trimmed().toUpper().toLatin1()) : 0;
        const int year = d.size() > 2 ? ScanInt(d[2]) : 0;
        const QDate parsedDate(year, month, day);
        const QTime parsedTime(t.size() > 0 ? ScanInt(t[0]) : 0, t.size() > 1 ? ScanInt(t[1]) : 0,
                               t.size() > 2 ? ScanInt(t[2]) : 0);
        // An impossible date leaves the analysis time alone, while an impossible time of day falls
        // back to midnight. Both are taken as local time.
        if (day && month && year && parsedDate.isValid())
            m_llAnalysisTime = QDateTime(parsedDate, parsedTime.isValid() ? parsedTime : QTime(0, 0)).toSecsSinceEpoch();
    }

    if (run)
        run->SetFlowConstant(KeywordValue(file, "ZRV$FLOWRATECAL", text) ? ScanFloat(text) : 0.0995f);

    // "$SMNO" has two meanings. Beside "ZRV$SAMPLEID" it is the sample counter; in a data set
    // without that keyword whose "$CYT" names "Fennoxar 2.0" it is the sample ID, and the counter
    // has a keyword of its own. In any other case the ID is empty and the counter 0.
    QString counter;
    if (KeywordValue(file, "ZRV$SAMPLEID", text))
    {
        m_strSampleID = text;
        KeywordValue(file, "$SMNO", counter);
    }
    else
    {
        m_strSampleID.clear();
        QString cytText;
        if (KeywordValue(file, "$CYT", cytText) && cytText.contains(QLatin1String("Fennoxar 2.0")))
        {
            KeywordValue(file, "$SMNO", m_strSampleID);
            KeywordValue(file, "ZRV$SAMPLECOUNTER", counter);
        }
    }
    SetSampleCounter(counter.isEmpty() ? 0 : ScanInt(counter));

    KeywordValue(file, "ZRV$USERNAME", m_strUserName);
    KeywordValue(file, "ZRV$FULLUSERNAME", m_strFullUserName);
    // The writer stores the user names even when empty, so an empty value has to be handled as
    // well as a missing one.
    if (m_strUserName.isEmpty())
        m_strUserName = QStringLiteral("Unknown");
    if (m_strFullUserName.isEmpty())
        m_strFullUserName = QStringLiteral("Unknown");
    KeywordValue(file, "ZRV$WORKLIST", m_strWorklistFileName);
    if (m_pEventDetection)
        for (int channel = 0; channel < m_pEventDetection->GetNumChannels(); ++channel)
            if (file->GetKeywordValue(QStringLiteral("ZRV$CHANNEL%1FINEGAIN").arg(channel), text) == 0)
                m_pEventDetection->SetSoftwareFineGain(channel, ScanInt(text));
    if (m_pActiveEventRepository && KeywordValue(file, "$TIMESTEP", text))
        m_pActiveEventRepository->SetTimeStepFactor(text.trimmed().toDouble());

    // Cleared first, so that a data set without a well does not inherit the well of the one read
    // before. The plate members below are treated differently: they keep their value when the
    // keyword is missing.
    m_strCurrentWellNo.clear();
    if (!KeywordValue(file, "$WELLID", m_strCurrentWellNo))
        KeywordValue(file, "ZRV$WELL", m_strCurrentWellNo);
    TakeKeyword(file, "$PLATEID", m_strPlateID);
    TakeKeyword(file, "$PLATENAME", m_strPlateName);
    TakeKeyword(file, "ZRV$ORIGINALRUNGUID", m_strOriginalRunGuid);
    TakeKeyword(file, "$COMMENT", m_strComment);
    // Set whatever the file holds: its own run GUID is not taken over, and only the original one
    // links back to the run.
    m_strRunGuid = Guid();
    return 0;
}

// EndReadFCS calls this alone when the form restores only counts, and otherwise for every file
// that is no settings file. A missing keyword is no error; one with an unusable value gives 1.
int CZarvoAssayEngine::RestoreCountKeywords(CZarvoFCSFile* file)
{
    QString text;
    // The counts feed the flow time and volume and every concentration of the result files: a value no
    // instrument can have written refuses the data set rather than print figures of 0 as a result.
    if (KeywordValue(file, "ZRV$TOTALNUMREADINGS", text))
    {
        long long readings = 0;
        // The upper limit comes to 3456000 seconds times 100000, or 345600000000 readings.
        if (!BoundedInteger(text, 0, kMaxReadings, readings))
            return 1;
        // A count of 0 is accepted but not passed on, so the repository keeps the number it has.
        if (readings > 0 && m_pActiveEventRepository)
            m_pActiveEventRepository->SetNumReadingsProcessed(long(readings));
    }
    if (KeywordValue(file, "ZRV$TERMINATIONCOUNT", text) && !text.trimmed().isEmpty())
    {
        // "Lymph,5000" gives the gate "Lymph" and the count 5000, ",5000" the count without a
        // gate, and a plain "5000" is read as a count too.
        const int comma = text.indexOf(QLatin1Char(','));
        const QString gateName = comma >= 0 ? text.left(comma).trimmed() : QString();
        long long bounded = 0;
        if (!BoundedInteger(comma >= 0 ? text.mid(comma + 1) : text, kMinTerminationCount, kMaxTerminationCount,
                            bounded))
            return 1;
        const long count = long(bounded);
        CZarvoGate* gate = nullptr;
        // A gate that is named must be found, so the gates have to be restored before this call.
        // Going on without it would apply the count with no gate at all.
        if (!gateName.isEmpty() && (!m_pRegionGatingEngine || m_pRegionGatingEngine->FindGate(gateName, gate) != 0))
            return 1;
        SetTerminationCount(count, gate);
    }
    return 0;
}

int CZarvoAssayEngine::EndReadFCS(CZarvoFCSFile* file)
{
    if (!file)
        return 1;
    // With such a form nothing else is touched: trigger, scales, acquisition mode and analysis
    // text stay as they are.
    if (m_pGenerationForm && m_pGenerationForm->RestoresOnlyCounts())
        return RestoreCountKeywords(file);
    const qint64 start = file->GetPosition();
    CZarvoRunDriver* run = GetRunDriver();
    QString text;
    const bool settings = file->isSettingsFile();

    if (run && (!m_pGenerationForm || m_pGenerationForm->ReadsKeyword(QStringLiteral("$P1R"))))
    {
        KeywordValue(file, "$P1R", text);
        // A range of 262144 selects five decades, one of 10000 does not, and neither does an empty
        // one. The mode is set before the rate because setting it would otherwise replace the rate
        // taken from "$TIMESTEP".
        run->SetFiveDecadeAcquisition(!text.isEmpty() && ScanLong(text) >= 100000);
        // The mode sets the board's rate; a data set's readings were taken at its own time step, which
        // its flow time, volume and concentrations (and a rewrite's "$TIMESTEP") stand on.
        if (KeywordValue(file, "$TIMESTEP", text))
            if (const long rate = CZarvoInstrumentDriver::RateFromTimeStep(text); rate > 0)
                run->SetRawDataRate(rate);
    }

    // The name is whatever stands before the first comma, however long.
    if (KeywordValue(file, "$TR", text) && m_pActiveEventRepository && m_pEventDetection)
    {
        const int comma = text.indexOf(QLatin1Char(','));
        if (comma >= 0)
        {
            // The way goes from name to parameter to channel. If either step fails, both the
            // master channel and its threshold stay unchanged, so a threshold is never applied to
            // the wrong channel.
            const int parameter = m_pActiveEventRepository->FindParameterNum(text.left(comma));
            int channel = -1;
            if (parameter >= 0 && m_pActiveEventRepository->GetChannelForParam(parameter, channel) == 0)
            {
                m_pEventDetection->SetMasterChannel(channel);
                m_pEventDetection->SetMasterThreshold(ScanInt(text.mid(comma + 1)));
            }
        }
    }

    if (m_pEventDetection)
    {
        if (!KeywordValue(file, "ZRV$CHANNELFORAREAWIDTH", text))
            m_pEventDetection->SetChannelForAreaWidthCalc(-1);
        else
        {
            // A data set's channel goes straight to the detection. One from a settings file goes
            // through the engine's own setter, and only if it differs from the present one and is
            // in use: channel 3 needs bit 8 of m_nChannelsToUse. The limit of 31 keeps the shift
            // within a positive int.
            const int channel = ScanInt(text);
            if (!settings)
                m_pEventDetection->SetChannelForAreaWidthCalc(channel);
            else if (channel != m_pEventDetection->GetChannelForAreaWidthCalc() && channel >= 0 && channel < 31 &&
                     (m_nChannelsToUse & (1 << channel)))
                SetChannelForAreaWidthCalc(channel);
        }
        if (KeywordValue(file, "ZRV$AREASCALE", text))
            m_pEventDetection->SetAreaScale(ScanInt(text));
        if (KeywordValue(file, "ZRV$WIDTHSCALE", text))
            m_pEventDetection->SetWidthScale(ScanInt(text));
    }

    if (!settings)
    {
        // An unusable count ends the read before the date, end time, serial number and analysis
        // text are taken over.
        if (RestoreCountKeywords(file) != 0)
            return 1;
        TakeKeyword(file, "$DATE", m_strDatasetDate);
        TakeKeyword(file, "$ETIM", m_strDatasetEndTime);
        TakeKeyword(file, "$CYTSN", m_strDatasetSerial);
    }

    // Offsets are checked against the file before anything is read.
    qint64 begin = 0;
    qint64 end = 0;
    if (KeywordValue(file, "$BEGINANALYSIS", text))
        ParseNumber(text.toLatin1(), begin, true);
    if (KeywordValue(file, "$ENDANALYSIS", text))
        ParseNumber(text.toLatin1(), end, true);
    // Both offsets count from the start of the data set, and end is the segment's last byte, hence
    // the strict comparison with the file length. Without the keywords both are 0, the test fails
    // and the analysis text stays as it was.
    if (end > begin && begin > 0 && start + end < file->GetLength())
    {
        QByteArray bytes(end - begin + 1, Qt::Uninitialized);
        if (ReadExactly(file, start + begin, bytes.data(), bytes.size()))
        {
            // A zero byte ends the text; whatever follows it in the segment is dropped.
            const qsizetype zero = bytes.indexOf('\0');
            m_strAnalysisText = QString::fromLatin1(zero >= 0 ? bytes.left(zero) : bytes);
        }
    }
    // Reading the segment has moved the position, which the caller expects at the start of the
    // data set.
    file->Seek(start, 0);
    return 0;
}

void CZarvoAssayEngine::ReadCompensationMatrixFCS(CZarvoFCSFile* file)
{
    if (!m_pEventDetection || !file)
        return;
    // Must match the size used in WriteCompensationMatrixFCS, because the keyword numbers are
    // counted down from n; another n would put the values into the wrong elements.
    int n = m_pEventDetection->GetNumChannels() - 1;
    if (n == 4)
        n = 3;
    QString text;
    // An element without a keyword keeps its value, and the diagonal is never asked for.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j &&
                file->GetKeywordValue(CompensationKeyword(n - i, n - j), text) == 0)
                m_pEventDetection->SetColorCorrectionMatrixElement(i, j, ScanFloat(text));
}

int CZarvoAssayEngine::DetermineFCSAssayCompatibility(CZarvoFCSFile* /*file*/, bool /*first*/, bool /*second*/)
{
    return 0;
}

int CZarvoAssayEngine::ConvertOldFCS(CZarvoFCSSession* /*session*/)
{
    return 0;
}

// Each data set's TEXT is read only after its HEADER has shown it to lie in the file, and the chain must
// move forward, so a looping $NEXTDATA ends the walk. A data set without $NEXTDATA ends the chain.
bool CZarvoAssayEngine::IsAssayCompatible(CZarvoFCSFile* file, const QString& keyword, const QString& values,
                                          bool checkVersion)
{
    if (!file)
        return false;
    const QStringList accepted = SplitValues(values);
    if (accepted.isEmpty())
        return false;
    // The closing slash is part of the pattern, so that "ZRV$INSTRUMENTTYPE/1/" does not match a
    // type of 14. The search works on the raw TEXT and takes "/" as its delimiter.
    std::vector<QByteArray> patterns;
    for (const QString& v : accepted)
        patterns.push_back((keyword + QLatin1Char('/') + v + QLatin1Char('/')).toLatin1());

    qint64 start = 0;
    QByteArray lastText;
    for (;;)
    {
        char magic[6];
        // The engine writes its data sets as FCS 3.0 or, when asked, as FCS 2.0 in the same layout; both
        // are its own. The accepted keyword value below tells them from other programs' files.
        if (!ReadExactly(file, start, magic, 6) ||
            (std::memcmp(magic, "FCS3.0", 6) != 0 && std::memcmp(magic, "FCS2.0", 6) != 0))
            return false;
        char bytes[kHeaderSize];
        if (!ReadExactly(file, start, bytes, kHeaderSize))
            return false;
        qint64 textBegin = 0;
        qint64 textEnd = 0;
        if (!ParseNumber(QByteArrayView(bytes + 10, 8), textBegin) || !ParseNumber(QByteArrayView(bytes + 18, 8), textEnd) ||
            textBegin < kHeaderSize || textEnd < textBegin)
            return false;
        QByteArray text(textEnd - textBegin + 1, Qt::Uninitialized);
        if (!ReadExactly(file, start + textBegin, text.data(), text.size()))
            return false;
        // Every data set of the chain has to hold one of the accepted values; a single one without
        // it refuses the whole file.
        if (std::none_of(patterns.begin(), patterns.end(), [&text](const QByteArray& p) { return text.contains(p); }))
            return false;
        // Only the last data set's TEXT is kept, so the version test after the loop looks at that
        // one alone.
        lastText = text;
        const qsizetype at = text.indexOf("$NEXTDATA/");
        qint64 next = 0;
        if (at >= 0)
        {
            // 10 is the length of "$NEXTDATA/"; the number runs up to the next slash, and without
            // one the file is refused.
            const qsizetype from = at + 10;
            const qsizetype to = text.indexOf('/', from);
            if (to < 0 || !ParseNumber(QByteArrayView(text.constData() + from, to - from), next, true))
                return false;
        }
        if (next == 0)
            break;
        // "$NEXTDATA" counts from the data set it stands in: 5000 in a data set at 20000 leads to
        // 25000.
        start += next;
    }
    if (!checkVersion)
        return true;
    const qsizetype at = lastText.indexOf("$CYT/");
    if (at < 0)
        return false;
    const qsizetype from = at + 5;
    const qsizetype to = lastText.indexOf('/', from);
    // Without a closing slash the length of -1 takes everything up to the end of the TEXT.
    const std::optional<QByteArray> written = WrittenVersion(lastText.mid(from, to < 0 ? -1 : to - from));
    char buffer[256] = {};
    CZarvoUtility::GetExeVersion(buffer, sizeof buffer);
    // Three characters are compared, so "3.1.4" and "3.1.9" agree while "3.2.0" does not. A value
    // from which no version can be read counts as not matching.
    return written && *written == QByteArray(buffer).left(3);
}

short CZarvoAssayEngine::DetermineFCSInstrumentType(CZarvoFCSFile* file)
{
    // Each try walks the whole chain with a single accepted value, so a type is found only when
    // all data sets of the file carry the same one. 0 means that none of the nine fits.
    for (short type = 1; type <= 9; ++type)
        if (IsAssayCompatible(file, QStringLiteral("ZRV$INSTRUMENTTYPE"), QString::number(type), false))
            return type;
    return 0;
}

void CZarvoAssayEngine::PrintSampleInformation(QString& date, QString& endTime, QString& analysisDate,
                                               QString& analysisTime, QString& serialNumber)
{
    // Date, end time and serial number are what EndReadFCS last took from a data set that had
    // them. The analysis date and time are formatted afresh from the same member and by the same
    // functions as in BeginWriteFCS, so they agree with the written keywords.
    date = m_strDatasetDate;
    endTime = m_strDatasetEndTime;
    analysisDate = DateText(m_llAnalysisTime);
    analysisTime = TimeText(m_llAnalysisTime);
    serialNumber = m_strDatasetSerial;
}
