// Conversion of version-1.0 five-parameter data files: every data set of the old file rewritten into the
// current layout of its configuration, marked converted, and the whole written as a new file. The old file
// is only read; the new one appears only when the session closed to it.
#include "CZarvo5ParamSolvanePlusAssayEngine.h"

#include "base/ZarvoGeneration.h"
#include "drivers/CZarvoInstrumentDriver.h"
#include "drivers/CZarvoRunDriver.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"
#include "files/CZarvoFCSSession.h"
#include "files/CZarvoFile.h"
#include "gating/CZarvoDotPlotMarker.h"
#include "gating/CZarvoHistogramMarker.h"
#include "gating/CZarvoKeywordWriter.h"
#include "gating/CZarvoRectRegion.h"
#include "gating/CZarvoRegionGatingEngine.h"
#include "generations/2011/CZarvoEventRepository2011.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace
{
namespace Tables = Zarvo2011EngineTables;

// Version-1.0 parameter order of each configuration (4 for any other).
const char* const kOldOrder[4][11] = {
    {"FSC-HLin", "YLW-HLin", "RED-HLin", "YLW-W", "FSC-W", "TIME", "FSC-HLog", "YLW-HLog", "RED-HLog", "RED-W"},
    {"FSC-HLin", "YLW-HLin", "RED-HLin", "GRN-HLin", "FSC-W", "TIME", "FSC-HLog", "YLW-HLog", "RED-HLog", "GRN-HLog"},
    {"FSC-HLin", "YLW-HLin", "RED-HLin", "SSC-HLin", "FSC-W", "TIME", "FSC-HLog", "YLW-HLog", "RED-HLog", "SSC-HLog"},
    {"FSC-HLin", "YLW-HLin", "RED-HLin", "GRN-HLin", "SSC-HLin", "TIME", "FSC-HLog", "YLW-HLog", "RED-HLog", "GRN-HLog",
     "SSC-HLog"},
};

// Gives a row of kOldOrder counted from 1, so that c - 1 stays inside the table: 2 stays 2, and 7
// becomes 4. A 0, meaning no known assay, would become 4 too, which is why the conversion refuses
// it before calling this.
int Configuration(int value)
{
    return value >= 1 && value <= 3 ? value : 4;
}

// The configuration a version-1.0 file's first TEXT gives; 0 when it is none of the assay's.
int ConfigurationOfText(const QByteArray& text)
{
    // The keyword takes precedence over the assay names: once it is found, an unreadable number
    // gives 0 and the names are not tried.
    const qsizetype at = text.indexOf("ZRV$INSTRUMENTTYPE");
    if (at >= 0)
    {
        // The number starts 19 characters after the keyword's first character.
        qsizetype p = at + 19;
        // Takes at most 6 characters, with a minus sign only as the first, so "2/" yields "2".
        // When nothing usable follows the keyword the piece is empty and toInt fails.
        qsizetype end = p;
        while (end < text.size() && end - p < 6 && (std::isdigit(static_cast<unsigned char>(text[end])) || (end == p && text[end] == '-')))
            ++end;
        bool ok = false;
        const int value = text.mid(p, end - p).toInt(&ok);
        return ok ? value : 0;
    }
    // Without the keyword the assay name decides: a four-parameter file is configuration 2 if the
    // text mentions "PM3Max" and 1 otherwise. Configuration 3 can only come from the keyword.
    if (text.contains("4PARAMSOLVANEPLUS"))
        return text.contains("PM3Max") ? 2 : 1;
    if (text.contains("5PARAMSOLVANEPLUS") || text.contains("SOLVANEWILDSSC"))
        return 4;
    return 0;
}

// The first TEXT of a file that is FCS 3.0; empty when it is not one.
QByteArray FirstText(const QString& path)
{
    CZarvoFile file;
    if (file.Open(path, ZarvoRead) != 0)
        return QByteArray();
    // The 58 bytes are a version field of 10 and six offsets of 8 characters; the first two
    // offsets, at 10 and 18, give the first and the last byte of TEXT.
    QByteArray header(58, '\0');
    if (file.ReadBlock(header.data(), 58) != 58 || !header.startsWith("FCS3.0"))
        return QByteArray();
    bool okBegin = false, okEnd = false;
    const qint64 begin = header.mid(10, 8).trimmed().toLongLong(&okBegin);
    const qint64 end = header.mid(18, 8).trimmed().toLongLong(&okEnd);
    // The offsets come from the file, so they are tested before they size a buffer. As end is the
    // position of the last byte itself, it must be below the file length.
    if (!okBegin || !okEnd || end <= begin || begin < 0 || end >= file.GetLength())
        return QByteArray();
    // The leading delimiter is skipped: with begin 58 and end 1057, the 999 bytes from 59 to 1057
    // are read.
    QByteArray text(static_cast<qsizetype>(end - begin), '\0');
    file.Seek(begin + 1, 0);
    if (file.ReadBlock(text.data(), static_cast<quint32>(text.size())) != static_cast<quint32>(text.size()))
        return QByteArray();
    return text;
}

// Pads on the left so that a field can later be overwritten in place: Fixed(457, 8) is five blanks
// and "457". A number longer than the width is not cut.
QByteArray Fixed(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}

} // namespace

void CZarvo5ParamSolvanePlusAssayEngine::ReadSolvanePlus10InstrumentSettings(CZarvoInstrumentDriver* driver,
                                                                            CZarvoFCSFile* file)
{
    CZarvoRunDriver* run = driver ? driver->GetRunDriver() : nullptr;
    if (!run || !file)
        return;
    QString text;
    // True only for a value that was found and parsed. After false, value may hold the 0 of a
    // failed toInt and must not be used.
    const auto number = [&](const QString& keyword, int& value) {
        if (file->GetKeywordValue(keyword, text) != 0)
            return false;
        bool ok = false;
        value = text.trimmed().toInt(&ok);
        return ok;
    };
    int value = 0;
    // The mask is tested first, so the keyword of a detector that is not in use is not even looked
    // up. Photodiode 0 reads "$P1G" and 1 reads "$P2G".
    for (int pd = 0; pd < 2; ++pd)
        if ((run->GetPDstoUse() & (1 << pd)) && number(QStringLiteral("$P%1G").arg(pd + 1), value))
            run->SetPDGain(pd, value);
    // Voltages only within the detectors' range: a damaged file must not drive them beyond it.
    const auto voltage = [&](int pmt, const QString& keyword) {
        if ((run->GetPMTstoUse() & (1 << pmt)) && number(keyword, value) && value >= 250 && value <= 999)
            run->SetPMHighVoltage(pmt, value);
    };
    // PMT 0 does not follow the rule of the others: pmt + 6 holds from 1 on, with PMT 1 in "$P7V"
    // and PMT 7 in "$P13V".
    voltage(0, QStringLiteral("$P4V"));
    for (int pmt = 1; pmt <= 7; ++pmt)
        voltage(pmt, QStringLiteral("$P%1V").arg(pmt + 6));
    if (file->GetKeywordValue(QStringLiteral("$TIMESTEP"), text) == 0)
    {
        const double step = text.trimmed().toDouble();
        // The rate is the reciprocal of the time step, so 0.0001 gives 10000. Unparsable text
        // reads as 0.0 and is dropped before the division; the bound of 1e9 keeps the result
        // within a 32-bit long.
        if (step != 0.0 && std::isfinite(step) && std::abs(1.0 / step) < 1e9)
            run->SetRawDataRate(static_cast<long>(1.0 / step));
    }
    if (file->GetKeywordValue(QStringLiteral("$CYTSN"), text) == 0)
        driver->SetSerialNumber(text);
}

bool CZarvo5ParamSolvanePlusAssayEngine::ConvertSolvanePlus10FCS(const QString& source, const QString& destination)
{
    int configuration = 0;
    try
    {
        // The engine's state is still untouched, so failures up to the destination check return
        // plain false and need no restore().
        const QByteArray text = FirstText(source);
        configuration = text.isEmpty() ? 0 : ConfigurationOfText(text);
    }
    catch (...)
    {
        return false;
    }
    if (configuration == 0 || destination.isEmpty())
        return false;
    const int c = Configuration(configuration);

    // What every exit gives back: the repository, the data-set configuration and the log.
    CZarvoEventRepository* const activeBefore = GetActiveEventRepository();
    const short configurationBefore = m_shInstrumentType;
    const QByteArray logBefore = ReadWholeLog();
    long countsBefore[4];
    std::copy(std::begin(m_alnLogCounts), std::end(m_alnLogCounts), std::begin(countsBefore));
    const IZarvoGeneration& generation = ZarvoGeneration();
    // The old file's settings, events and regions go into objects of their own, so that the
    // settings do not reach the live instrument and the engine's repository keeps its events.
    std::unique_ptr<CZarvoInstrumentDriver> driver(generation.CreateDetachedDriver());
    std::unique_ptr<CZarvoEventRepository> repository(generation.CreateEventRepository(false));
    std::unique_ptr<CZarvoRegionGatingEngine> gating(generation.CreateRegionGatingEngine());
    auto session = std::make_unique<CZarvoFCSSession>();
    QString working;
    // Each failure after this point leaves through this lambda, whose false becomes the result.
    // The active repository goes back while the local one still exists, and the gating engine,
    // which is attached to the local repository, is released before that one is destroyed.
    const auto restore = [&]() {
        SetActiveEventRepository(activeBefore);
        m_shInstrumentType = configurationBefore;
        m_fill.Invalidate();
        gating.reset();
        if (session)
        {
            // The name has to be fetched before the session is closed and released. The path
            // comparison below keeps the source from being deleted if both names lead to the same
            // file.
            session->GetLocalFileName(working);
            session->CloseOnError();
            session.reset();
            // Nothing of the failed conversion stays behind: the working copy is ours alone.
            if (!working.isEmpty() && QFileInfo(working).absoluteFilePath() != QFileInfo(source).absoluteFilePath())
                QFile::remove(working);
        }
        // The counts go back only together with the text, so they are not set for a log that could
        // not be rewritten.
        if (m_pLogFile && m_pLogFile->resize(0) && m_pLogFile->seek(0))
        {
            m_pLogFile->write(logBefore);
            m_pLogFile->flush();
            std::copy(std::begin(countsBefore), std::end(countsBefore), std::begin(m_alnLogCounts));
        }
        return false;
    };
    if (!driver || !repository || !gating)
        return restore();
    try
    {
        if (session->Open(source, ZarvoUpdate) != 0)
            return restore();
        if (ExtractLog(source) != 0)
            return restore();
        // Comes before the settings are read, since those are assigned to detectors by number.
        UpdateInstrumentDriver(driver.get(), c);
        const Tables::Layout layout = LayoutOf(c, true);
        if (repository->Create(layout.count, false) != 0)
            return restore();
        SetActiveEventRepository(repository.get());
        if (gating->SetEventRepository(repository.get()) != 0)
            return restore();
        auto* r2011 = CZarvoEventRepository2011::Of(repository.get());
        if (!r2011)
            return restore();

        // The maps between the two orders: values by measurement, names by position.
        std::vector<int> valueFrom(static_cast<size_t>(layout.count), -1);
        // Rows are reordered by measurement, but a region's name stands for a position. If the
        // current order had "RED-HLin" at 1 in configuration 1, valueFrom[1] would be 2, where the
        // old order has it, and nameMap["RED-HLin"] would be "YLW-HLin", the old name at 1. Both
        // loops need layout.count names in the row of kOldOrder: the first three rows have 10, the
        // fourth 11.
        std::map<QString, QString> nameMap;
        for (int p = 0; p < layout.count; ++p)
        {
            const QString current = layout.parameters[static_cast<size_t>(p)].shortName;
            for (int old = 0; old < layout.count; ++old)
                if (current == QLatin1String(kOldOrder[c - 1][old]))
                    valueFrom[static_cast<size_t>(p)] = old;
            nameMap[current] = QLatin1String(kOldOrder[c - 1][p]);
        }

        const int datasets = session->GetNumDatasets();
        for (int i = 0; i < datasets; ++i)
        {
            CZarvoFCSFile* file = nullptr;
            if (session->PrepareToRead(i, file) != 0 || !file)
                return restore();
            // The start of the data set: each reader below moves the file position, so the file is
            // set back to p0 before the next one.
            const qint64 p0 = file->GetPosition();
            m_shInstrumentType = static_cast<short>(configuration);
            // The base version is named explicitly and so passes by this class's own override; the
            // error count is read by hand further down.
            if (CZarvoAssayEngine::BeginReadFCS(file) != 0)
                return restore();
            file->Seek(p0, 0);
            ReadCompensationMatrixFCS(file);
            QString value;
            // The new TEXT is begun afresh below, so the old "$SYS" has to be kept now.
            const QString system = file->GetKeywordValue(QStringLiteral("$SYS"), value) == 0 ? value : QString();
            // Version 1.0 knew no dilution or original volume; without them every concentration would be 0.
            const bool hasDilution = file->GetKeywordValue(QStringLiteral("ZRV$DILUTIONFACTOR"), value) == 0;
            // Both flags are only noted here and acted on after EndReadFCS, when the data set has
            // been read and a substitute volume can be calculated.
            const bool hasVolume = file->GetKeywordValue(QStringLiteral("ZRV$ORIGINALVOLUME"), value) == 0;
            if (file->GetKeywordValue(QStringLiteral("ZRV$ERRORCOUNT"), value) == 0)
            {
                m_lnErrWarnCount = value.trimmed().toLong();
                m_bCountValid = true;
            }
            else
            {
                // A missing keyword is not a count of 0: the flag marks the number as unknown, so
                // that it is not taken for a run without errors.
                m_lnErrWarnCount = 0;
                m_bCountValid = false;
            }
            file->Seek(p0, 0);
            ReadSolvanePlus10InstrumentSettings(driver.get(), file);
            file->Seek(p0, 0);
            // The old data set must hold the parameters the maps are made for.
            if (repository->ReadEventsFCS(file) != 0 || repository->GetNumParameters() != layout.count)
                return restore();
            // After this loop the names are in the current order while the rows are still in the
            // old one; the loop over the events brings the two together.
            for (int p = 0; p < layout.count; ++p)
            {
                const Tables::Parameter& parameter = layout.parameters[static_cast<size_t>(p)];
                r2011->SetParameterName(p, parameter.longName, parameter.shortName, parameter.linear, parameter.width,
                                        parameter.area);
            }
            // The row is permuted in place, so its old values are needed as a copy: with
            // valueFrom[1] = 2 and valueFrom[2] = 1, writing directly would put the same value in
            // both places. A parameter with -1 keeps what stood at its position.
            std::vector<float> old(static_cast<size_t>(layout.count));
            for (int e = 0; e < repository->GetNumEvents(); ++e)
            {
                float* row = nullptr;
                if (repository->GetEvent(e, row) != 0 || !row)
                    continue;
                std::copy(row, row + layout.count, old.begin());
                for (int p = 0; p < layout.count; ++p)
                    if (valueFrom[static_cast<size_t>(p)] >= 0)
                        row[p] = old[static_cast<size_t>(valueFrom[static_cast<size_t>(p)])];
            }
            file->Seek(p0, 0);
            // Read when the repository already bears the current names, which is what nameMap
            // expects. Each region must pass through the map just once: the names are both keys
            // and results, so a second pass could move it again.
            if (gating->ReadRegionsFCS(file) != 0)
                return restore();
            const auto mapped = [&](const QString& name) {
                const auto found = nameMap.find(name);
                return found == nameMap.end() ? name : found->second;
            };
            for (int n = 0; n < gating->GetGlobalRegionCount(); ++n)
            {
                CZarvoRegion* region = nullptr;
                if (gating->GetRegionAt(n, region) != 0 || !region)
                    continue;
                if (auto* marker = dynamic_cast<CZarvoHistogramMarker*>(region))
                {
                    QString name;
                    marker->GetParamName(name);
                    // A marker on a parameter outside the map is left alone.
                    if (nameMap.count(name))
                        marker->SetParamByName(mapped(name));
                }
                else if (dynamic_cast<CZarvoRectRegion*>(region) || dynamic_cast<CZarvoDotPlotMarker*>(region))
                {
                    auto* two = static_cast<CZarvoTwoParameterRegion*>(region);
                    QString x, y;
                    two->GetParamNames(x, y);
                    two->SetParameters(mapped(x), mapped(y));
                }
            }
            file->Seek(p0, 0);
            if (gating->ReadGatesFCS(file) != 0)
                return restore();
            file->Seek(p0, 0);
            EndReadFCS(file);
            // Has to wait until rows, region parameters and gates are all in the current order;
            // evaluated earlier, regions would be tested against the wrong measurements.
            gating->EvaluateAllEvents();
            gating->EvaluateAllActiveGates();

            if (!hasDilution)
                SetDilutionFactor(1.0f);
            if (!hasVolume)
            {
                const float volume = CalculateFlowVolume();
                // An infinite, NaN, zero or negative volume is replaced by 1, so that a
                // concentration can still be formed from it.
                SetOriginalVolume(std::isfinite(volume) && volume > 0.0f ? volume : 1.0f);
            }

            if (session->PrepareToUpdate(i, file) != 0 || !file || !file->isWritable())
                return restore();
            // Reading is finished at this point and the session has handed out the file for
            // writing; the offsets below count from this start.
            const qint64 p1 = file->GetPosition();
            // Through the keyword writer: "/" doubled in the copied "$SYS" and in the path, and a path from the
            // root behind a blank, as the early generation writes them.
            CZarvoKeywordWriter fixed('/');
            fixed.Add("$SYS", system);
            fixed.Add("ZRV$DataSetName", QByteArrayView(QFile::encodeName(destination)));
            fixed.Add("$FIL", QByteArrayView(QFile::encodeName(destination)));
            // The value of $NEXTDATA is laid out ten characters wide from the beginning, so that
            // the real offset can be put there at the end without moving anything behind it.
            const QByteArray initial =
                "/$BEGINANALYSIS/0/$ENDANALYSIS/0/$BEGINSTEXT/0/$ENDSTEXT/0/$NEXTDATA/         0/" + fixed.Text();
            // Makes up exactly 58 bytes: 10 for the version, 8 for the TEXT start of 58, 8 for its
            // end, still 0, and four more zero offsets of 8.
            const QByteArray header = "FCS3.0    " + Fixed(58, 8) + "       0" + QByteArray("       0").repeated(4);
            file->Seek(p1, 0);
            file->WriteBlock(header.constData(), static_cast<quint32>(header.size()));
            file->WriteBlock(initial.constData(), static_cast<quint32>(initial.size()));
            // TEXT starts at 58, so its last byte is at 58 + size - 1: 400 bytes of text end at
            // 457. The value goes into the header field at offset 18.
            const QByteArray textEnd = Fixed(initial.size() + 57, 8);
            file->Seek(p1 + 18, 0);
            file->WriteBlock(textEnd.constData(), 8);

            // The parts are written in list order, and a non-zero result stops the conversion. The
            // keyword call returns a bool, true for success, and is turned round to fit.
            const std::function<int()> writers[] = {
                [&] { return BeginWriteFCS(file); },
                [&] { return WriteFCSKeywordValuePair(file, QStringLiteral("ZRV$CONVERTED"), QStringLiteral("1")) ? 0 : 1; },
                [&] { return driver->WriteSettingsFCS(file, layout.count); },
                [&] { return gating->WriteRegionsFCS(file); },
                [&] { return gating->WriteGatesFCS(file); },
                // The plot layout as the engine's own data sets carry it: without it a reader takes the data
                // set for the eight-plot form and converts its regions into plots, dropping the quadrant lines
                // and their gates that the five-parameter window works on.
                [&] { return gating->WritePlotsFCS(file, false); },
                [&] { return repository->WriteEventsFCS(file); },
            };
            for (const auto& writer : writers)
            {
                file->Seek(p1, 0);
                if (writer() != 0)
                    return restore();
            }
            // Comes before the length is taken, so that whatever it still adds counts toward the
            // size.
            file->Seek(p1, 0);
            EndWriteFCS(file);

            // $NEXTDATA points right behind the rewritten data set.
            const qint64 size = file->GetLength() - p1;
            // The header is read back because the writers have added keywords since, and the TEXT
            // end noted at the beginning may no longer hold.
            QByteArray head(58, '\0');
            file->Seek(p1, 0);
            if (file->ReadBlock(head.data(), 58) != 58)
                return restore();
            const qint64 end = head.mid(18, 8).trimmed().toLongLong();
            // An end inside the header or behind the data set means it was not written properly,
            // and it would also give a wrong buffer size below.
            if (end <= 58 || end > size)
                return restore();
            // One byte more than end, as end is the position of the last TEXT byte counted from
            // the header's start.
            QByteArray rewritten(static_cast<qsizetype>(end + 1), '\0');
            file->Seek(p1, 0);
            if (file->ReadBlock(rewritten.data(), static_cast<quint32>(rewritten.size())) !=
                static_cast<quint32>(rewritten.size()))
                return restore();
            const qsizetype k = rewritten.indexOf("$NEXTDATA");
            if (k < 0)
                return restore();
            const QByteArray next = Fixed(size, 10);
            // The keyword's 9 characters and the delimiter make 10: found at 117, its value starts
            // at 127. Exactly the ten reserved characters are overwritten.
            file->Seek(p1 + k + 10, 0);
            file->WriteBlock(next.constData(), 10);
        }
        QString log;
        GetAllLogEntries(15, log);
        // The destination is named to the session only here, after all data sets have been
        // rewritten; if closing fails, restore() still removes the working copy.
        if (session->Close(destination, log, QString(), false) != 0)
            return restore();
        session.reset();
    }
    catch (...)
    {
        return restore();
    }
    ResetLogFile();
    gating.reset();
    // The engine must let go of the local repository before the return destroys it, or its active
    // pointer would be left dangling.
    SetActiveEventRepository(activeBefore);
    m_shInstrumentType = configurationBefore;
    m_fill.Invalidate();
    return true;
}
