/*
 * Turns a worklist into comma-separated text and back. Export writes one header and then a line
 * per plate well and sample tube, with the general settings appended to the first of these lines
 * as extra columns. Import finds the columns by keywords in the header, then for each line applies
 * the setting first and the sample second, collecting the addresses of bad cells as it goes.
 * Settings that replace a missing column are applied after the last line. Each import fills a new
 * worklist, which the caller gets through the result.
 */
#include "TTrovlaneCsv.h"

#include "platform/ZarvoSystem.h"
#include "vcl/TVclFormat.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <optional>

// Shares its index with EditorQuickCleanFrequencies. The import looks for 12, 24, 48 or "at the
// end" in these texts, so a new wording has to keep those parts.
const char* const EditorQuickCleanTexts[4] = {"once at the end of plate.", "every 48 samples.", "every 24 samples.",
                                        "every 12 samples."};
const int EditorQuickCleanFrequencies[4] = {96, 48, 24, 12};
// The position is the stored mixing speed: 0, 1 or 2.
const char* const EditorMixSpeedTexts[3] = {"Low", "Medium", "High"};

namespace
{
constexpr int FerrowinCode = 0;
constexpr int SolvanePlusCode = 15;
constexpr int SampleTubes = 10;
// A number cell longer than this is refused.
constexpr int MaxNumberCell = 8;

// The codes the assay list offers, by the entry name.
struct TListedAssay
{
    int Code;
    const char* Name;
};
// The same nine assays that Setting accepts. For a code not listed here, TCsvWindowValues::Of
// finds no name.
const TListedAssay ListedAssays[] = {
    {0, "Zarvo Ferrowin"}, {15, "Zarvo SolvanePlus"}, {2, "Zarvo Tramo"},   {4, "Zarvo Marlo"},
    {17, "Zarvo Sybrath"}, {5, "Zarvo Orbanel"},      {11, "Zarvo Quenmor"}, {12, "Zarvo Fynlore"},
    {13, "Zarvo Brastel"},
};

// The column order must match SampleLine, and the empty column before the general settings matches
// the two commas that open each text of GeneralSetting. The first header serves Ferrowin, the
// second SolvanePlus, the third the other assays.
const char* const Headers[3] = {
    "Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Replicates, Autosave FCS "
    "2.0 files,, General settings, ",
    "Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Replicates, Autosave FCS "
    "2.0 files, Mix Time (sec), Mix Speed (rpm),, General settings, ",
    "Sample ID, Sample well, Events to Acquire, Replicates, Autosave FCS 2.0 files,, General settings, ",
};

QString YesNo(bool on)
{
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString SpeedText(int index)
{
    return index >= 0 && index < 3 ? QString::fromLatin1(EditorMixSpeedTexts[index]) : QString();
}

// The general-settings text appended to data line `line` (2 the first), empty past the last.
QString GeneralSetting(int line, const TEditorWorklist& w, const TCsvWindowValues& window)
{
    const bool perWell = w.Wells().PerWellMixing;
    // The stored mixing time is one less than the seconds shown: a stored 2 is exported as 3, and
    // the import subtracts the one again.
    const QString mixTime = QString::number(w.MixTime + 1);
    switch (line)
    {
    case 2:
        return QStringLiteral(",,Assay Type, ") + window.AssayName;
    case 3:
        return w.AcquisitionOrder == 1 ? QStringLiteral(",,Acquisition Order, by Column")
                                       : QStringLiteral(",,Acquisition Order, by Row");
    case 4:
        return QStringLiteral(",,Do Quick Clean, ") + window.QuickCleanText;
    case 5:
        return QStringLiteral(",,Wash only capillary, ") + YesNo(w.CapillaryWash);
    case 6:
        return QStringLiteral(",,Wash both capillary and mixer, ") + YesNo(w.MixerWash);
    case 7:
        return QStringLiteral(",,Mixing, ") + YesNo(w.MixerOn);
    case 8:
        if (perWell)
            return QStringLiteral(",,Mix the sample for (secs), ");
        return QStringLiteral(",,Mix the sample for (secs), ") + (w.MixerOn ? mixTime : QStringLiteral("3"));
    case 9:
        return QStringLiteral(",,Mix at (rpm), ") + (perWell ? QString() : SpeedText(w.MixSpeed));
    case 10:
        if (w.AssayCode == FerrowinCode)
            return QStringLiteral(",,Quellmar, ") + YesNo(window.Quellmar);
        if (w.AssayCode == SolvanePlusCode)
            return QStringLiteral(",, High concentration warning limits for flow rates (cells/\u00b5L), ");
        return QString();
    case 11:
        return w.AssayCode == SolvanePlusCode ? QStringLiteral(",, Very Low, ") + QString::number(w.VeryLowLimit)
                                              : QString();
    case 12:
        return w.AssayCode == SolvanePlusCode ? QStringLiteral(",, Low, ") + QString::number(w.LowLimit) : QString();
    case 13:
        return w.AssayCode == SolvanePlusCode ? QStringLiteral(",, Medium, ") + QString::number(w.HighConcLimit)
                                              : QString();
    default:
        return QString();
    }
}

QString SampleLine(const TWell& well, const QString& wellName, int code)
{
    QString line;
    // A well that is not acquired gets an empty ID cell, and the import skips a line whose ID is
    // empty.
    if (well.Acquire)
    {
        QString id = well.SampleID;
        // SplitCells toggles its quoted state at every double quote, so one inside the ID would
        // break the cell apart.
        id.replace(QLatin1Char('"'), QLatin1Char('\''));
        id = Vcl::SpreadsheetText(id);
        // Done last, so that the quotes enclose whatever SpreadsheetText has put in front.
        if (id.contains(QLatin1Char(',')))
            id = QLatin1Char('"') + id + QLatin1Char('"');
        line = id;
    }
    line += QStringLiteral(", ") + wellName;
    if (code == FerrowinCode || code == SolvanePlusCode)
        line += QStringLiteral(", ") + Vcl::FloatToStr(well.OriginalVolume) + QStringLiteral(", ") +
                Vcl::FloatToStr(well.DilutionFactor);
    line += QStringLiteral(", ") + QString::number(well.EventsToAcquire);
    // A single measurement is written as "No". The import takes that word for 1 and accepts
    // numbers only from 2 up.
    line += QStringLiteral(", ") + (well.Replicates == 1 ? QStringLiteral("No") : QString::number(well.Replicates));
    line += QStringLiteral(", ") + YesNo(well.SaveFCS20);
    if (code == SolvanePlusCode)
        line += QStringLiteral(", ") + QString::number(well.MixTime + 1) + QStringLiteral(", ") +
                SpeedText(well.MixSpeed);
    return line;
}

// ---- import ---------------------------------------------------------------------------------------------

// The line split at commas outside double quotes; a quoted cell loses its quotes.
QStringList SplitCells(const QString& line)
{
    // The text a,"b,c", gives three cells: a, then b,c, then an empty one. An empty line gives one
    // empty cell, so the list is never empty.
    QStringList cells;
    QString cell;
    bool quoted = false;
    for (const QChar c : line)
    {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(',') && !quoted)
        {
            cells << cell;
            cell.clear();
        }
        else
            cell += c;
    }
    cells << cell;
    return cells;
}

// The cell as a whole number within the bounds; none when it is empty, too long, not a whole number or out
// of bounds.
std::optional<int> WholeNumber(const QString& cell, int lower, int upper)
{
    // Eight characters are just enough for the largest bound in use, the volume 10000000 of
    // SolvanePlus.
    if (cell.isEmpty() || cell.size() > MaxNumberCell)
        return std::nullopt;
    bool ok = false;
    const int value = cell.toInt(&ok);
    if (!ok || value < lower || value > upper)
        return std::nullopt;
    return value;
}

std::optional<double> Decimal(const QString& cell, double lower, double upper)
{
    if (cell.isEmpty() || cell.size() > MaxNumberCell)
        return std::nullopt;
    bool ok = false;
    const double value = cell.toDouble(&ok);
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // is refused as well.
    if (!ok || !(value >= lower && value <= upper))
        return std::nullopt;
    return value;
}

bool IsYes(const QString& cell)
{
    // Expects a cell already in upper case and without blanks, as Run prepares it.
    return cell == QLatin1String("YES") || cell == QLatin1String("Y");
}

int SpeedIndex(const QString& cell)
{
    if (cell.contains(QLatin1String("LOW")))
        return 0;
    if (cell.contains(QLatin1String("MEDIUM")))
        return 1;
    if (cell.contains(QLatin1String("HIGH")))
        return 2;
    // No known speed. Callers then note an error cell and use 2, the high speed.
    return -1;
}

struct TColumns
{
    // Positions count from 0. A value of -1 means that the header has no such column, in which
    // case the general setting, if there is one, fills the wells at the end of Run.
    int General = -1;
    int SampleId = -1;
    int Well = -1;
    int Volume = -1;
    int Dilution = -1;
    int Autosave = -1;
    int Replicate = -1;
    int Events = -1;
    int MixTime = -1;
    int MixSpeed = -1;
};

// One import: the state steps 4 to 12 keep.
class TImport
{
public:
    // An object serves one Run, which may move its worklist out. The window values are held by
    // reference and must outlive the object.
    explicit TImport(const TCsvWindowValues& window) : mWindow(window) {}

    TTrovlaneCsv::Result Run(const QByteArray& bytes);

private:
    void Error(int column, int line) { mErrors << TTrovlaneCsv::ColumnLetters(column) + QString::number(line); }
    bool Header(const QStringList& cells);
    void AssayOnLine2(const QString& value);
    // false when the import ends here (an assay it does not support).
    bool Setting(const QString& name, const QString& value, int line);
    void Sample(const QStringList& cells, const QString& rawLine, int line);
    void ForEachUnmarked(const std::function<void(TWell&)>& change);
    void ForEach(const std::function<void(TWell&)>& change);

    const TCsvWindowValues& mWindow;
    std::unique_ptr<TEditorWorklist> mWorklist;
    TColumns mColumns;
    QStringList mErrors;
    int mDefaultEvents = 1000;
    // Upper bound for event counts, in sample cells and in the general setting alike; AssayOnLine2
    // raises it for two assays.
    int mMaxEvents = 20000;
    double mDilutionLower = 0;
    double mVolumeUpper = 0;
    // An empty optional means that no valid general setting was found, and the wells then keep the
    // value they have.
    std::optional<double> mDefaultVolume;
    std::optional<double> mDefaultDilution;
    std::optional<int> mDefaultEventsSet;
    bool mDefaultAutosave = false;
    int mDefaultReplicates = 1;
    bool mAssayFound = false;
};

void TImport::ForEach(const std::function<void(TWell&)>& change)
{
    TEditorWellArray& wells = mWorklist->Wells();
    for (int row = 1; row <= wells.Rows; ++row)
        for (int column = 1; column <= wells.Columns; ++column)
            change(*wells.GetWell(row, column));
    for (int index = 1; index <= wells.TubeCount; ++index)
        change(*wells.GetTube(index));
}

void TImport::ForEachUnmarked(const std::function<void(TWell&)>& change)
{
    // The wash positions hold no sample: the defaults leave them as a new worklist has them.
    ForEach([&](TWell& well) {
        // Row 0 marks a rack place whose number is in Column, so this passes every plate well and
        // tubes 1-10. Acquired wells are left out so that values read from sample cells are not
        // overwritten.
        if (!well.Acquire && (well.Row != 0 || well.Column <= SampleTubes))
            change(well);
    });
}

bool TImport::Header(const QStringList& cells)
{
    // The words are matched inside cells without blanks and in upper case: "Sample well" arrives
    // as SAMPLEWELL and is found by WELL.
    const std::pair<const char*, int TColumns::*> words[] = {
        {"GENERAL", &TColumns::General},     {"SAMPLEID", &TColumns::SampleId}, {"WELL", &TColumns::Well},
        {"VOLUME", &TColumns::Volume},       {"DILUTION", &TColumns::Dilution}, {"AUTOSAVE", &TColumns::Autosave},
        {"REPLICATE", &TColumns::Replicate}, {"EVENTS", &TColumns::Events},     {"MIXTIME", &TColumns::MixTime},
        {"MIXSPEED", &TColumns::MixSpeed},
    };
    for (const auto& [word, field] : words)
        for (int column = 0; column < cells.size(); ++column)
            if (cells[column].contains(QLatin1String(word)))
            {
                // The first matching column counts; a later one with the same word is ignored.
                mColumns.*field = column;
                break;
            }
    // Only these three columns are required. Without one of them the file is rejected as a wrong
    // format.
    return mColumns.General >= 0 && mColumns.SampleId >= 0 && mColumns.Well >= 0;
}

void TImport::AssayOnLine2(const QString& value)
{
    // Bounds for assays other than SolvanePlus, which replaces both below.
    mDilutionLower = 0.1;
    mVolumeUpper = 1000;
    struct TNamed
    {
        const char* Part;
        int Code;
        int Events;
    };
    const TNamed named[] = {{"TRAMO", 2, 2000},   {"MARLO", 4, 2000},   {"ORBANEL", 5, 5000}, {"BRASTEL", 13, 2000},
                            {"QUENMOR", 11, 2000}, {"FYNLORE", 12, 1000}, {"SYBRATH", 17, 2000}};
    // Setting has already refused unsupported names, so what matches none of the parts below is
    // Ferrowin.
    int code = FerrowinCode;
    mDefaultEvents = 1000;
    // "SOLVANEPLUS" first: no other name is part of it, but it must not fall to the default.
    if (value.contains(QLatin1String("SOLVANEPLUS")))
    {
        code = SolvanePlusCode;
        mDefaultEvents = 5000;
        mMaxEvents = 200000;
        // Makes the array write each well's own mixing values; otherwise saving would replace
        // those of the acquired wells with the worklist's.
        mWorklist->Wells().PerWellMixing = true;
        mDilutionLower = 0.01;
        mVolumeUpper = 10000000;
        // Runs before the first sample is read, so these are starting values that a cell or a
        // general setting can still replace.
        ForEachUnmarked([](TWell& well) {
            well.OriginalVolume = 10;
            well.DilutionFactor = 1;
        });
    }
    else
        for (const TNamed& n : named)
            if (value.contains(QLatin1String(n.Part)))
            {
                code = n.Code;
                mDefaultEvents = n.Events;
                // Fynlore allows up to 100000 events, against 20000 for the assays that keep the
                // initial bound.
                if (code == 12)
                    mMaxEvents = 100000;
                break;
            }
    mWorklist->AssayCode = uint8_t(code);
    const int events = mDefaultEvents;
    ForEachUnmarked([events](TWell& well) { well.EventsToAcquire = events; });
}

bool TImport::Setting(const QString& name, const QString& value, int line)
{
    // A setting is a name cell with its value in the next cell, so errors point to the column
    // after the general one. The first keyword found in the name decides the branch. A name that
    // matches none, such as the empty cell after the last setting, changes nothing.
    const int valueColumn = mColumns.General + 1;
    TEditorWorklist& w = *mWorklist;
    const bool noMixTimeColumn = mColumns.MixTime < 0;
    const bool noMixSpeedColumn = mColumns.MixSpeed < 0;
    if (name.contains(QLatin1String("VOLUME")))
    {
        // A refused value is noted as an error cell, and the default stays unset.
        if (const auto v = Decimal(value, mWindow.VolumeLowerBound, mVolumeUpper))
            mDefaultVolume = *v;
        else
            Error(valueColumn, line);
    }
    else if (name.contains(QLatin1String("DILUTION")))
    {
        if (const auto v = Decimal(value, mDilutionLower, mWindow.DilutionUpperBound))
            mDefaultDilution = *v;
        else
            Error(valueColumn, line);
    }
    else if (name.contains(QLatin1String("AUTOSAVE")))
        mDefaultAutosave = value.contains(QLatin1String("YES"));
    else if (name.contains(QLatin1String("REPLICATE")))
    {
        // Tubes allow 15 replicates but plate wells only 8, so the final pass in Run checks the
        // value once more for each kind.
        if (const auto v = WholeNumber(value, 2, 15))
            mDefaultReplicates = *v;
        else
            Error(valueColumn, line);
    }
    else if (name.contains(QLatin1String("EVENTS")))
    {
        if (const auto v = WholeNumber(value, mWindow.EventsLowerBound, mMaxEvents))
            mDefaultEventsSet = *v;
        else
            Error(valueColumn, line);
    }
    else if (name.contains(QLatin1String("ORDER")))
        w.AcquisitionOrder = value.contains(QLatin1String("COL")) ? 1 : 0;
    else if (name.contains(QLatin1String("ASSAY")))
    {
        // Any of these parts within the value is enough, so "Zarvo Tramo" passes as ZARVOTRAMO.
        static const char* const supported[] = {"FERROWIN", "TRAMO",   "MARLO",   "ORBANEL",    "BRASTEL",
                                                "QUENMOR",  "FYNLORE", "SYBRATH", "SOLVANEPLUS"};
        if (std::none_of(std::begin(supported), std::end(supported),
                         [&](const char* part) { return value.contains(QLatin1String(part)); }))
            return false;
        mAssayFound = true;
        w.AssayCode = FerrowinCode;
        mDefaultEvents = 1000;
    }
    else if (name.contains(QLatin1String("QUICKCLEAN")))
    {
        // Matches the exported texts after blanks are removed: "every 24 samples." arrives as
        // EVERY24SAMPLES. and gives 24, while "once at the end of plate." contains ATTHEEND and
        // gives 96.
        if (value.contains(QLatin1String("12")))
            w.QuickCleanFrequency = 12;
        else if (value.contains(QLatin1String("24")))
            w.QuickCleanFrequency = 24;
        else if (value.contains(QLatin1String("48")))
            w.QuickCleanFrequency = 48;
        else if (value.contains(QLatin1String("ATTHEEND")))
            w.QuickCleanFrequency = 96;
        else
        {
            w.QuickCleanFrequency = 96;
            Error(valueColumn, line);
        }
    }
    else if (name.contains(QLatin1String("ONLYCAPILLARY")))
        w.SetWashCapillary(IsYes(value));
    else if (name.contains(QLatin1String("BOTHCAPILLARY")))
    {
        // The two washes exclude each other, and as in TEditorWorklist::Read the one with the
        // mixer wins. The export puts the capillary line first, so its value is known here.
        w.SetWashCapillaryAndMixer(IsYes(value));
        if (w.CapillaryWash && w.MixerWash)
            w.SetWashCapillary(false);
    }
    else if (name.contains(QLatin1String("MIXTHESAMPLEFOR")))
    {
        // With a mixing time column this value is ignored. The export leaves it blank for per-well
        // mixing, and checking it would report an error in a correct file.
        if (noMixTimeColumn)
        {
            // Seconds 1 to 10 are stored as 0 to 9.
            if (const auto v = WholeNumber(value, 1, 10))
                w.MixTime = uint8_t(*v - 1);
            else
            {
                w.MixTime = 2;
                Error(valueColumn, line);
            }
        }
    }
    else if (name.contains(QLatin1String("MIXAT(RPM)")))
    {
        if (noMixSpeedColumn)
        {
            const int speed = SpeedIndex(value);
            w.MixSpeed = uint8_t(speed < 0 ? 2 : speed);
            if (speed < 0)
                Error(valueColumn, line);
        }
    }
    else if (name.contains(QLatin1String("QUELLMAR")))
        w.RCSEnabled = IsYes(value);
    else if (name.contains(QLatin1String("MIXING")) || name.contains(QLatin1String("MIXSAMPLE")))
        w.MixerOn = IsYes(value);
    else if (name.startsWith(QLatin1String("VERYLOW")))
    {
        // The limits are matched at the start of the name because the heading above them contains
        // LOW inside "flow rates" and would otherwise be taken for a limit.
        if (const auto v = WholeNumber(value, 50, 9999))
            w.VeryLowLimit = uint16_t(*v);
        else
            Error(valueColumn, line);
    }
    else if (name.startsWith(QLatin1String("LOW")))
    {
        if (const auto v = WholeNumber(value, 50, 9999))
            w.LowLimit = uint16_t(*v);
        else
            Error(valueColumn, line);
    }
    else if (name.startsWith(QLatin1String("MEDIUM")))
    {
        if (const auto v = WholeNumber(value, 50, 9999))
            w.HighConcLimit = uint16_t(*v);
        else
            Error(valueColumn, line);
    }
    return true;
}

void TImport::Sample(const QStringList& cells, const QString& rawLine, int line)
{
    const TColumns& c = mColumns;
    // No ID means no sample: the well stays unacquired and no error is noted.
    if (c.SampleId >= cells.size() || cells[c.SampleId].isEmpty())
        return;
    // The sample ID as the line has it, blanks kept.
    QString id;
    // The prepared cells have lost blanks and case, so the ID comes from the raw line. For "a,b",
    // A1 the last quote is at position 4, and the three characters after the first quote give a,b.
    if (rawLine.startsWith(QLatin1Char('"')))
        id = rawLine.mid(1, std::max<qsizetype>(0, rawLine.lastIndexOf(QLatin1Char('"')) - 1));
    else
    {
        const QStringList raw = SplitCells(rawLine);
        id = c.SampleId < raw.size() ? raw[c.SampleId] : QString();
        // In a later column, one leading blank belongs to the separator and not to the ID.
        if (c.SampleId > 0 && id.startsWith(QLatin1Char(' ')))
            id.remove(0, 1);
    }
    // The export puts "'" before a text the spreadsheet would take for a formula.
    if (id.size() >= 2 && id[0] == QLatin1Char('\'') && QStringLiteral("=+-@").contains(id[1]))
        id.remove(0, 1);

    if (c.Well >= cells.size())
    {
        Error(c.Well, line);
        return;
    }
    const QString wellCell = cells[c.Well];
    TWell* well = nullptr;
    bool plate = true;
    {
        // A well name is one letter, A to H for the plate or T for a tube, with one or two digits:
        // A1, H12, T10.
        bool ok = wellCell.size() >= 2 && wellCell.size() <= 3 &&
                  QStringLiteral("ABCDEFGHT").contains(wellCell[0]);
        int number = 0;
        // isDigit also accepts digits of other scripts; the limit of 128 leaves just 0 to 9.
        for (int i = 1; ok && i < wellCell.size(); ++i)
            ok = wellCell[i].isDigit() && wellCell[i].unicode() < 128;
        if (ok)
            number = wellCell.mid(1).toInt();
        if (!ok)
        {
            Error(c.Well, line);
            return;
        }
        if (wellCell[0] == QLatin1Char('T'))
        {
            plate = false;
            // T11 and above are wash positions or do not exist, so the line is skipped without an
            // error cell, while T0 is reported.
            if (number > SampleTubes)
                return;
            if (number < 1)
            {
                Error(c.Well, line);
                return;
            }
            well = mWorklist->Wells().GetTube(number);
        }
        else
        {
            // A number outside the plate's twelve columns skips the line without an error cell.
            if (number == 0 || number > 12)
                return;
            // A becomes row 1, so B7 is row 2, column 7.
            well = mWorklist->Wells().GetWell(wellCell[0].unicode() - 'A' + 1, number);
        }
    }
    if (!well)
        return;

    // Every noted value column this line lacks: the first one missing is named.
    const int needed[] = {c.Volume, c.Dilution, c.Autosave, c.Replicate, c.Events, c.MixTime, c.MixSpeed};
    // A column absent from the header is -1 and can never count as missing here. A short line
    // yields one error cell, not one for each value it lacks.
    int firstMissing = -1;
    for (int column : needed)
        if (column >= cells.size() && (firstMissing < 0 || column < firstMissing))
            firstMissing = column;
    if (firstMissing >= 0)
        Error(firstMissing, line);
    // Gives nothing both for a column the header lacks and for one beyond the end of a short line,
    // so neither adds another error below.
    auto cell = [&](int column) -> std::optional<QString> {
        if (column < 0 || column >= cells.size())
            return std::nullopt;
        return cells[column];
    };

    std::optional<int> events;
    std::optional<double> dilution, volume;
    int replicates = 1;
    bool autosave = false;
    std::optional<int> speed, time;
    if (const auto text = cell(c.Events))
    {
        events = WholeNumber(*text, mWindow.EventsLowerBound, mMaxEvents);
        if (!events)
            Error(c.Events, line);
    }
    if (const auto text = cell(c.Dilution))
    {
        dilution = Decimal(*text, mDilutionLower, mWindow.DilutionUpperBound);
        if (!dilution)
            Error(c.Dilution, line);
    }
    if (const auto text = cell(c.Volume))
    {
        volume = Decimal(*text, mWindow.VolumeLowerBound, mVolumeUpper);
        if (!volume)
            Error(c.Volume, line);
    }
    if (const auto text = cell(c.Replicate))
    {
        if (*text != QLatin1String("NO"))
        {
            // A plate well takes 2 to 8 replicates, a tube 2 to 15.
            const auto n = WholeNumber(*text, 2, plate ? 8 : 15);
            if (n)
                replicates = *n;
            else
                Error(c.Replicate, line);
        }
    }
    if (const auto text = cell(c.Autosave))
    {
        // Any text other than YES or Y means no; only an empty cell is reported.
        autosave = IsYes(*text);
        if (text->isEmpty())
            Error(c.Autosave, line);
    }
    if (const auto text = cell(c.MixSpeed))
    {
        const int index = SpeedIndex(*text);
        speed = index < 0 ? 2 : index;
        if (index < 0)
            Error(c.MixSpeed, line);
    }
    if (const auto text = cell(c.MixTime))
    {
        time = WholeNumber(*text, 1, 10);
        if (!time)
            Error(c.MixTime, line);
    }

    // The well is acquired even when some of its cells were bad: each refused number leaves the
    // value that the well already had.
    well->Acquire = true;
    well->SampleID = id;
    if (volume && *volume != 0)
        well->OriginalVolume = *volume;
    if (dilution && *dilution != 0)
        well->DilutionFactor = *dilution;
    if (events)
        well->EventsToAcquire = *events;
    if (replicates > 1)
        well->Replicates = uint8_t(replicates);
    if (autosave)
        well->SaveFCS20 = true;
    if (speed)
        well->MixSpeed = *speed;
    // Back from seconds to the stored value, which is one lower.
    if (time)
        well->MixTime = *time - 1;
}

TTrovlaneCsv::Result TImport::Run(const QByteArray& bytes)
{
    TTrovlaneCsv::Result result;
    const QString formatError = QStringLiteral("Format of the worklist file is not correct.");
    if (bytes.isEmpty())
    {
        result.Messages << formatError;
        return result;
    }
    // Works on a new worklist, so the caller's own stays untouched whatever the outcome.
    mWorklist = std::make_unique<TEditorWorklist>(0);
    mWorklist->DocVersion = TEditorWorklist::EditorDocVersion;

    // In Latin-1 each byte is one character, so this conversion cannot fail.
    const QString text = QString::fromLatin1(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // A last line break ends the last line; it starts none.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    int lineNumber = 0;
    for (QString rawLine : lines)
    {
        // Blank lines are counted too, so error addresses agree with the rows of a spreadsheet.
        ++lineNumber;
        if (rawLine.endsWith(QLatin1Char('\r')))
            rawLine.chop(1);
        // The raw line is kept beside this copy because Sample needs the ID with its blanks and
        // its case.
        QString blankFree = rawLine;
        blankFree.remove(QLatin1Char(' '));
        const QStringList cells = SplitCells(blankFree.toUpper());
        if (lineNumber == 1)
        {
            if (!Header(cells))
            {
                result.Messages << formatError;
                return result;
            }
            continue;
        }
        const int general = mColumns.General;
        // A second line too short to hold the general column is no worklist of this kind.
        if (lineNumber == 2 && cells.size() <= general)
        {
            result.Messages << formatError;
            return result;
        }
        if (general < cells.size())
        {
            // A name without a value cell is handled like one with an empty value.
            const QString value = general + 1 < cells.size() ? cells[general + 1] : QString();
            if (!Setting(cells[general], value, lineNumber))
            {
                // The unsupported assay still returns a worklist, but one with no well marked for
                // acquisition.
                ForEach([](TWell& well) { well.Acquire = false; });
                result.Kind = TTrovlaneCsv::Result::Replaced;
                result.Worklist = std::move(mWorklist);
                result.Messages << QStringLiteral("This assay is not supported for CSV Import.");
                return result;
            }
            // Must stand between Setting, which has accepted the name, and Sample, which needs the
            // assay's bounds and event count for this same line.
            if (lineNumber == 2 && cells[general].contains(QLatin1String("ASSAY")))
                AssayOnLine2(value);
        }
        Sample(cells, rawLine, lineNumber);
        if (lineNumber == 5 && !mAssayFound)
        {
            result.Kind = TTrovlaneCsv::Result::Reset;
            result.Messages << QStringLiteral("Assay Type is not mentioned.");
            return result;
        }
    }
    if (lineNumber <= 1)
    {
        result.Messages << formatError;
        return result;
    }
    const TColumns& c = mColumns;
    TEditorWellArray& wells = mWorklist->Wells();
    const int replicates = mDefaultReplicates;
    // Settings and samples share lines, so a default may stand below wells it concerns; it is
    // therefore applied only once all lines are read. A column named in the header takes
    // precedence over the general value.
    auto apply = [&](TWell& well, bool plate) {
        if (c.Dilution < 0 && mDefaultDilution)
            well.DilutionFactor = *mDefaultDilution;
        if (c.Volume < 0 && mDefaultVolume)
            well.OriginalVolume = *mDefaultVolume;
        if (c.Events < 0 && mDefaultEventsSet)
            well.EventsToAcquire = *mDefaultEventsSet;
        if (c.Autosave < 0)
            well.SaveFCS20 = mDefaultAutosave;
        // A general value of 12 reaches the tubes, but the plate wells keep theirs because it is
        // above 8.
        if (c.Replicate < 0 && replicates >= 2 && replicates <= (plate ? 8 : 15))
            well.Replicates = uint8_t(replicates);
        if (c.MixTime < 0)
            well.MixTime = mWorklist->MixTime;
        if (c.MixSpeed < 0)
            well.MixSpeed = mWorklist->MixSpeed;
    };
    for (int row = 1; row <= wells.Rows; ++row)
        for (int column = 1; column <= wells.Columns; ++column)
            apply(*wells.GetWell(row, column), true);
    // Stops at tube 10, so the wash positions keep the values of a new worklist.
    for (int index = 1; index <= SampleTubes; ++index)
        apply(*wells.GetTube(index), false);
    result.Kind = TTrovlaneCsv::Result::Replaced;
    result.Worklist = std::move(mWorklist);
    result.ErrorCells = mErrors;
    // Bad cells do not stop the import: the worklist is delivered together with a message that
    // lists them.
    if (!mErrors.isEmpty())
        result.Messages << TTrovlaneCsv::ErrorCellsMessage(mErrors);
    return result;
}
} // namespace

TCsvWindowValues TCsvWindowValues::Of(const TEditorWorklist& worklist)
{
    TCsvWindowValues values;
    // Without a matching entry the text stays as the new object has it; the same holds for the
    // quick clean text below.
    for (const TListedAssay& assay : ListedAssays)
        if (assay.Code == worklist.AssayCode)
            values.AssayName = QString::fromLatin1(assay.Name);
    for (int entry = 0; entry < 4; ++entry)
        if (EditorQuickCleanFrequencies[entry] == worklist.QuickCleanFrequency)
            values.QuickCleanText = QString::fromLatin1(EditorQuickCleanTexts[entry]);
    values.Quellmar = worklist.RCSEnabled;
    return values;
}

QByteArray TTrovlaneCsv::Export(const TEditorWorklist& worklist, const TCsvWindowValues& window)
{
    const int code = worklist.AssayCode;
    const char* header = code == FerrowinCode ? Headers[0] : code == SolvanePlusCode ? Headers[1] : Headers[2];
    QString text = QString::fromLatin1(header) + QStringLiteral("\r\n");
    int line = 1;
    const TEditorWellArray& wells = worklist.Wells();
    for (int row = 1; row <= wells.Rows; ++row)
        for (int column = 1; column <= wells.Columns; ++column)
        {
            ++line;
            const QString name = QChar(QLatin1Char('A' + row - 1)) + QString::number(column);
            text += SampleLine(*wells.GetWell(row, column), name, code) + GeneralSetting(line, worklist, window) +
                    QStringLiteral("\r\n");
        }
    for (int index = 1; index <= SampleTubes; ++index)
    {
        ++line;
        text += SampleLine(*wells.GetTube(index), QStringLiteral("T") + QString::number(index), code) +
                GeneralSetting(line, worklist, window) + QStringLiteral("\r\n");
    }
    // The import decodes Latin-1 as well, so both directions have to change together.
    return text.toLatin1();
}

QString TTrovlaneCsv::ExportToFile(const QString& fileName, const TEditorWorklist& worklist,
                                   const TCsvWindowValues& window)
{
    QSaveFile file(fileName);
    const QByteArray bytes = Export(worklist, window);
    // The checks run in order and stop at the first failure, so the old file is replaced only
    // after a complete write. The caller recognises success by the empty string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !ZarvoSystem::CommitWhole(file))
        return QStringLiteral("Error!!! File may be opened by other application or it is Read-Only.\r\n"
                              "Close the file or save as different file name.");
    return QString();
}

TTrovlaneCsv::Result TTrovlaneCsv::Import(const QByteArray& bytes, const TCsvWindowValues& window)
{
    return TImport(window).Run(bytes);
}

TTrovlaneCsv::Result TTrovlaneCsv::ImportFile(const QString& fileName, const TCsvWindowValues& window)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
    {
        Result result;
        // A file that cannot be opened still yields a worklist, a new one with the editor's
        // document version, along with the message.
        result.Kind = Result::Replaced;
        result.Worklist = std::make_unique<TEditorWorklist>(0);
        result.Worklist->DocVersion = TEditorWorklist::EditorDocVersion;
        result.Messages << QStringLiteral("Error!!! File could not be opened\r\n") + file.errorString();
        return result;
    }
    return Import(file.readAll(), window);
}

QString TTrovlaneCsv::ColumnLetters(int column)
{
    QString letters;
    // Letters count from 1 with no zero digit, hence the n - 1: column 25 gives Z, and column 26
    // gives A twice, AA.
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        letters.prepend(QChar(QLatin1Char(char('A' + (n - 1) % 26))));
    return letters;
}

QString TTrovlaneCsv::ErrorCellsMessage(const QStringList& cells)
{
    QString list;
    const int count = int(cells.size());
    for (int i = 0; i < count; ++i)
    {
        list += cells[i];
        // The last cell gets neither a comma nor a blank after it.
        if (i + 1 == count)
            break;
        list += QLatin1Char(',');
        // Cell number i + 1 is 8k + 1 for some k >= 1 with 9k within the count.
        const int number = i + 1;
        // The blank gives a long list places to wrap: with 20 cells it follows numbers 9 and 17 (9
        // and 18 are within 20), with 9 cells there is none.
        if (number >= 9 && (number - 1) % 8 == 0 && 9 * ((number - 1) / 8) <= count)
            list += QLatin1Char(' ');
    }
    return QStringLiteral("Error(s) found at following Cells, default value(s) used:\r\n") + list;
}
