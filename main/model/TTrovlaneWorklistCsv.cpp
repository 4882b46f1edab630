// The worklist's CSV file: one line per position that a spreadsheet can edit, the general settings as label
// and value pairs beside the first nine positions. Latin-1 text with CR LF line ends.
#include "model/TTrovlaneWorklist.h"

#include "kit/TCsvText.h"
#include "model/TTrovlaneFileText.h"
#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>

namespace
{
using TrovlaneFileText::kMaxFileSize;
using TrovlaneFileText::speedName;
// The text is fetched once and shared by the refusals in readCsvInto that concern the form of the
// file rather than access to it.
const QString kFormatError = TrovlaneFileText::formatError();
// A position line of the writer is about a hundred characters, a long sample ID included.
constexpr qsizetype kMaxLineLength = 4096;
// The error list names at most this many cells; a file with more is no worklist someone edited.
constexpr int kMaxErrors = 100;

// The header sets the cell order that writePosition has to follow. Counted from 0, cell 10 is
// empty, cell 11 titles the general settings, and the blank cell 12 is the place of their values.
const QByteArray kHeader = " Sample ID, Sample well, Sample volume (ml), Dilution factor, Events to Acquire, Time "
                           "Limit, Replicates, Autosave FCS 2.0 files, Mix Time (sec), Mix Speed (rpm),, General "
                           "settings, \r\n";

// These are indexes into kColumnNames and columnOf, not cell numbers: the reader looks up where
// each column stands in a given file. The order must match kColumnNames, and ColumnCount stays
// last because it sizes both arrays.
enum Column
{
    SampleId,
    SampleWell,
    SampleVolume,
    Dilution,
    Events,
    TimeLimit,
    Replicates,
    Autosave,
    MixTime,
    MixSpeed,
    GeneralSettings,
    ColumnCount
};
// Each name is a part of the writer's title, since the reader matches by containment: "Events"
// finds "Events to Acquire" and "Mix Time" finds "Mix Time (sec)". A new name must not be a part
// of another column's title, as the first name in this order that fits takes the cell.
const std::array<const char*, ColumnCount> kColumnNames = {
    "Sample ID", "Sample well", "Sample volume", "Dilution factor", "Events",          "Time Limit",
    "Replicates", "Autosave",  "Mix Time",      "Mix Speed",       "General settings"};

// Labels and values may carry extra words or units, so a part is enough. Where several parts could
// fit one text, the order of the caller's tests decides.
bool has(const QString& text, const char* part)
{
    return text.contains(QLatin1String(part), Qt::CaseInsensitive);
}

// A sample ID as the first cell: a line break would end the record, so it is written as a blank; an ID a
// spreadsheet would run as a formula is shielded (csvShield); an ID with a comma (or one that begins with
// a quote) goes in double quotes, its own quotes as two apostrophes.
QString idCell(QString id)
{
    id.replace(u'\r', u' ').replace(u'\n', u' ');
    // Shielding comes before quoting. The reader undoes the two in reverse: splitRecord takes off
    // the quotes, then readCsvInto calls csvUnshield.
    id = csvShield(id);
    if (!id.contains(u',') && !id.startsWith(u'"'))
        return id;
    // For example, lot "A", 5 is written as "lot ''A'', 5". The inner quotes have to be replaced
    // before the outer ones are added, or those would be doubled as well.
    id.replace(QStringLiteral("\""), QStringLiteral("''"));
    return u'"' + id + u'"';
}

// Row -1 stands for the tubes, and columns count from 0: (-1, 2) gives T3 and (1, 6) gives B7. The
// position pattern in readCsvInto takes this form apart again.
QString positionName(int row, int column)
{
    return row < 0 ? QStringLiteral("T%1").arg(column + 1) : QChar(u'A' + row) + QString::number(column + 1);
}

// "yes" or "y" on, "no" or "n" off; anything else is no answer.
bool yesNo(const QString& value, bool& on)
{
    // When false is returned, on keeps its value, so the callers put their own default in its
    // place and report the cell.
    if (has(value, "yes") || has(value, "y"))
        on = true;
    else if (has(value, "no") || has(value, "n"))
        on = false;
    else
        return false;
    return true;
}

// Both bounds belong to the range. Since out changes only on success, a caller can preset the
// value that a bad cell shall give; an empty text or "12.5" fails the conversion.
bool intIn(const QString& value, int low, int high, int& out)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        return false;
    out = number;
    return true;
}

bool numberIn(const QString& value, double low, double high, double& out)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok || number < low || number > high)
        return false;
    out = number;
    return true;
}

// A dilution from 0.01, or at most 0.0001 below it.
bool dilutionIn(const QString& value, double& out)
{
    // The extra 1e-12 keeps a typed 0.0099 in range although its binary value need not equal the
    // computed difference; 0.0098 is refused.
    return numberIn(value, 0.01 - 0.0001 - 1e-12, 100000.0, out);
}

constexpr QChar kQuotedMark(0xffff);

// The cells of a line. The sample ID's quoted form runs from its quote to the line's last quote, over its
// commas, its two apostrophes a quote; that cell comes back as it stood, marked by a leading U+FFFF (no
// Latin-1 text holds it).
QStringList splitRecord(const QString& text, int idColumn)
{
    // The plain split is the final result for a line without a quoted ID. For a quoted one it
    // still gives the right cells before the ID, which is all the search for the opening quote
    // needs.
    QStringList cells = text.split(u',');
    if (idColumn < 0 || idColumn >= cells.size() || !cells.at(idColumn).simplified().startsWith(u'"'))
        return cells;
    qsizetype start = 0;
    // Each earlier cell adds its length and one comma, so the search starts in the ID's own cell
    // and cannot stop at a quote further left.
    for (int k = 0; k < idColumn; ++k)
        start += cells.at(k).size() + 1;
    start = text.indexOf(u'"', start);
    // A quote without a partner leaves the cells as they were split, the quote included.
    const qsizetype end = text.lastIndexOf(u'"');
    if (start < 0 || end <= start)
        return cells;
    QString id = text.mid(start + 1, end - start - 1);
    const qsizetype commas = id.count(u',');
    id.replace(QStringLiteral("''"), QStringLiteral("\""));
    // In "a,b", A1 the split gives three cells. The ID holds one comma, so one cell after its
    // first piece is removed and A1 is back in cell 1, where the header puts it. The qMin keeps
    // the removal inside the list.
    cells.remove(idColumn + 1, qMin(commas, cells.size() - idColumn - 1));
    cells[idColumn] = kQuotedMark + id;
    return cells;
}

// Optional values of one line or of the general settings.
struct TCsvValues
{
    // A have flag tells a value the file gave from the default beside it. The defaults are valid
    // values themselves, so they could not show this.
    bool haveEvents = false;
    int events = 5000;
    bool haveTime = false;
    int time = 600;
    // Zero lies below the accepted range of both dilution and volume, so here it means that none
    // was given and no flag is needed.
    double dilution = 0.0;
    double volume = 0.0;
    bool haveMixTime = false;
    // Stored from 0: 2 stands for 3 seconds.
    int mixTime = 2;
    bool haveMixSpeed = false;
    int mixSpeed = 2;
    // One also means "not given": readCsvInto passes only larger numbers on to a position.
    int replicates = 1;
    bool haveAutosave = false;
    bool autosave = false;
};
} // namespace

QString TTrovlaneWorklist::generalSettingsCsvCell(int line) const
{
    switch (line)
    {
    case 2:
        return QStringLiteral(",,Assay Type, ") + assayType;
    case 3:
        return acquisitionOrder == 0 ? QStringLiteral(",,Acquisition Order, by Row")
                                     : QStringLiteral(",,Acquisition Order, by Column");
    case 4:
        // A frequency other than 12, 24 or 48 is written as the end of the plate, which reads back
        // as 96.
        return QStringLiteral(",,Do Clean,") + (quickCleanFrequency == 12   ? QStringLiteral("Every 12 samples")
                                                : quickCleanFrequency == 24 ? QStringLiteral("Every 24 samples")
                                                : quickCleanFrequency == 48 ? QStringLiteral("Every 48 samples")
                                                                            : QStringLiteral("Once at the end of plate"));
    case 5:
        // Yes only while the mixer is not washed too, so the file does not say Yes to both wash
        // settings.
        return QStringLiteral(",,Wash only capillary,") +
               (washCapillaryState && !washMixerState ? QStringLiteral("Yes") : QStringLiteral("No"));
    case 6:
        return QStringLiteral(",,Wash both capillary and mixer,") +
               (washMixerState ? QStringLiteral("Yes") : QStringLiteral("No"));
    case 7:
        return QStringLiteral(",,Mixing,") + (doMixing ? QStringLiteral("Yes") : QStringLiteral("No"));
    case 8:
        return QStringLiteral(",,Cleaning Option,") +
               (cleanType == 1 ? QStringLiteral("Clean and Rinse") : QStringLiteral("Quick Clean"));
    case 9:
        // The micro sign is U+00B5, which Latin-1 holds, so toLatin1 keeps it.
        return QStringLiteral(",,Limit for high concentration warning (cells/\u00b5L),") +
               QString::number(limitConcentration);
    case 10:
        // Tube 3 is written as T03; the reader drops the T and takes 03 as 3.
        return QStringLiteral(",,Park Capillary,") +
               (parkCapillary ? QStringLiteral("T0%1").arg(parkingTube) : QStringLiteral("No"));
    default:
        return {};
    }
}

// Returns 0, or -1 with the reason in errorText. The whole text is built in memory first, so the
// path is touched only when there is something complete to write.
int TTrovlaneWorklist::writeCsv(const QString& path)
{
    // Without a tray the file takes the shape of 8 rows by 12 columns with ten tubes.
    const int rows = mTray ? mTray->rows : 8;
    const int columns = mTray ? mTray->columns : 12;
    // The file is Latin-1: an ID with other characters would come back as question marks. Nothing is
    // written, and the user learns which positions hold such IDs.
    QStringList unwritable;
    const auto check = [&](int row, int column)
    {
        // Only acquired positions are checked, because only their IDs are written.
        const TSampleContainer* position = sample(row, column);
        if (position && position->acquire &&
            std::any_of(position->sampleID.cbegin(), position->sampleID.cend(),
                        [](QChar c) { return c.unicode() > 0xff; }))
            unwritable << positionName(row, column);
    };
    const int tubeCount = mTray ? qMin(10, int(mTray->tubes.size())) : 10;
    for (int tube = 0; tube < tubeCount; ++tube)
        check(-1, tube);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            check(row, column);
    if (!unwritable.isEmpty())
    {
        errorText = QStringLiteral("The sample IDs of %1 hold characters a CSV worklist cannot keep; save the "
                                   "worklist as XML instead.")
                        .arg(unwritable.join(QStringLiteral(", ")));
        return -1;
    }
    QByteArray text = kHeader;
    int line = 2;
    const auto writePosition = [&](int row, int column)
    {
        // A position that sample() does not give is still written, with the values of a default
        // container, so each place of the grid has its line.
        const TSampleContainer defaults;
        const TSampleContainer* position = sample(row, column);
        const TSampleContainer& p = position ? *position : defaults;
        // No column says whether a position is acquired; the ID cell does, being empty when it is
        // not. QString::asprintf formats with a decimal point in any locale, where a decimal comma
        // would split the cell. Mix time is stored from 0, so a stored 2 is written as 3, and a
        // single replicate is written as No.
        QString record = (p.acquire ? idCell(p.sampleID) : QString()) + QStringLiteral(", ") +
                         positionName(row, column) + QStringLiteral(", ") +
                         QString::asprintf("%f, %f, %d, %d", double(p.originalVolume), double(p.dilutionFactor),
                                           p.eventsToAcquire, p.timeToAcquire) +
                         QStringLiteral(", ") +
                         (p.replicates > 1 ? QString::number(p.replicates) : QStringLiteral("No")) +
                         QStringLiteral(", ") + (p.autoSaveFCS ? QStringLiteral("Yes") : QStringLiteral("No")) +
                         QStringLiteral(", ") + QString::number(p.mixTime + 1) + QStringLiteral(", ") +
                         speedName(p.mixSpeed) + generalSettingsCsvCell(line) + QStringLiteral("\r\n");
        text += record.toLatin1();
        ++line;
    };
    const int tubes = mTray ? qMin(10, int(mTray->tubes.size())) : 10;
    for (int tube = 0; tube < tubes; ++tube)
        writePosition(-1, tube);
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < columns; ++column)
            writePosition(row, column);

    // Into a temporary file that takes the old one's place only when all of it was written.
    QSaveFile file(path);
    // The tests run from left to right, so a short write stops before the commit. A QSaveFile
    // destroyed without a commit drops its temporary file and leaves the old one in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !ZarvoSystem::CommitWhole(file))
    {
        errorText = QStringLiteral("Could not write csv.");
        return -1;
    }
    return 0;
}

// Returns -1 when the file is refused, 2 when it was read but the cells listed in errorText were
// not accepted, and 0 otherwise. Each refusal comes before newTray, so the tray and the settings
// are then still the old ones.
int TTrovlaneWorklist::readCsvInto(const QString& path)
{
    if (!path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
    {
        errorText = QStringLiteral("Not a CSV file.");
        return -1;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        errorText = QStringLiteral("Could not Open file.");
        return -1;
    }
    // A pipe or device has no size that could be checked beforehand, so it is refused. Checking
    // the size before the read bounds the memory used.
    if (file.isSequential() || file.size() > kMaxFileSize)
    {
        errorText = kFormatError;
        return -1;
    }
    const QByteArray bytes = file.read(file.size());
    file.close();
    if (bytes.isEmpty())
    {
        errorText = QStringLiteral("Could not read file.");
        return -1;
    }
    // The line end after the last record gives one more, empty line here; the record loop skips it
    // as blank.
    QList<QByteArray> lines = bytes.split('\n');
    for (QByteArray& line : lines)
    {
        // The CR is optional, so files with bare LF are read too. The length limit applies without
        // it, and one line beyond the limit refuses the whole file.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.size() > kMaxLineLength)
        {
            errorText = kFormatError;
            return -1;
        }
    }

    std::array<int, ColumnCount> columnOf;
    // -1 marks a column the header lacks. No cell index equals it in the record loop, and
    // applyDefaults uses it to see which general values are needed.
    columnOf.fill(-1);
    const QStringList header = QString::fromLatin1(lines.first()).split(u',');
    for (int cell = 0; cell < header.size(); ++cell)
    {
        const QString name = header.at(cell).simplified();
        if (name.isEmpty())
            continue;
        // Columns are found by title, so they may stand in any order and unknown titles are passed
        // over. When a title occurs twice, the later cell counts.
        for (int column = 0; column < ColumnCount; ++column)
            if (has(name, kColumnNames[std::size_t(column)]))
            {
                columnOf[std::size_t(column)] = cell;
                break;
            }
    }
    // Without these three neither positions nor settings can be found; the other columns may be
    // missing.
    if (columnOf[SampleId] < 0 || columnOf[SampleWell] < 0 || columnOf[GeneralSettings] < 0)
    {
        errorText = kFormatError;
        return -1;
    }

    // Each line's cells with the sample ID's quoting undone, so that a quoted comma moves no cell.
    QList<QStringList> records;
    records.reserve(lines.size());
    for (qsizetype i = 1; i < lines.size(); ++i)
        records.append(splitRecord(QString::fromLatin1(lines.at(i)), columnOf[SampleId]));

    // Any position beyond row H or column 12 makes the file a 384-well plate's.
    bool large = false;
    static const QRegularExpression kLargePosition(QStringLiteral("^(?:[I-P][0-9]{1,2}|[A-H](?:1[3-9]|2[0-4]))$"));
    for (const QStringList& cells : std::as_const(records))
    {
        // The plate size has to be known before newTray makes the positions, hence this pass of
        // its own. I1 or A13 makes the plate large, H12 and T10 do not; a line too short to have a
        // well cell is passed over.
        if (cells.size() > columnOf[SampleWell] && kLargePosition.match(cells.at(columnOf[SampleWell]).simplified()).hasMatch())
        {
            large = true;
            break;
        }
    }
    newTray(large ? 1 : 0, 16);
    // H for 8 rows, P for 16.
    const QChar lastRow = QChar(u'A' + mTray->rows - 1);

    QString errors;
    int errorCount = 0;
    const auto error = [&](int cell, int line)
    {
        // Counting goes on beyond the limit while the text stops growing, so reading continues and
        // the list stays short.
        if (errorCount++ < kMaxErrors)
            errors += cellReference(cell, line) + QStringLiteral(", ");
    };

    TCsvValues general;
    const auto applyGeneral = [&](const QString& label, const QString& value, int cell, int line)
    {
        bool on = false;
        // A label that fits none of these tests is passed over without an error. A value that does
        // not fit is reported, and the setting gets a default instead.
        if (has(label, "Assay"))
        {
            // "Plenwick" is accepted without an error and gives Quorla.
            assayType = has(value, "SolvanePro") ? QStringLiteral("SolvanePro") : QStringLiteral("Quorla");
            if (!has(value, "SolvanePro") && !has(value, "Plenwick") && !has(value, "Quorla"))
                error(cell, line);
        }
        else if (has(label, "Order"))
        {
            acquisitionOrder = has(value, "col") ? 1 : 0;
            if (!has(value, "col") && !has(value, "row"))
                error(cell, line);
        }
        else if (has(label, "Do Clean") || has(label, "Do Quick"))
        {
            // The comma operator first reports the cell and then yields 96, so error and default
            // share one expression; the same form is used further down.
            quickCleanFrequency = has(value, "12")           ? 12
                                  : has(value, "24")         ? 24
                                  : has(value, "48")         ? 48
                                  : has(value, "at the end") ? 96
                                                             : (error(cell, line), 96);
        }
        else if (has(label, "Wash only capillary"))
        {
            washCapillaryState = yesNo(value, on) ? on : (error(cell, line), false);
        }
        else if (has(label, "Wash both capillary"))
        {
            washMixerState = yesNo(value, on) ? on : (error(cell, line), true);
        }
        else if (has(label, "Mixing"))
        {
            doMixing = yesNo(value, on) ? on : (error(cell, line), true);
        }
        else if (has(label, "Cleaning Option"))
        {
            // Both of the writer's texts hold "Clean", so only "Quick" and "Rinse" can tell them
            // apart.
            cleanType = has(value, "Quick") ? 2 : has(value, "Rinse") ? 1 : (error(cell, line), 1);
        }
        else if (has(label, "Limit for high"))
        {
            // 500 stays when the value is bad. The upper bound of 9999 keeps the cast to short
            // exact.
            int limit = 500;
            if (!intIn(value, 50, 9999, limit))
                error(cell, line);
            limitConcentration = short(limit);
        }
        else if (has(label, "Park Capillary"))
        {
            int tube = 0;
            if (has(value, "No"))
            {
                parkCapillary = false;
                parkingTube = 0;
            }
            else if (intIn(QString(value).remove(u'T').trimmed(), 1, 9, tube))
            {
                parkCapillary = true;
                parkingTube = short(tube);
            }
            else
            {
                // Only tubes 1 to 9 park the capillary ("T010" is tube 10, the cleaning tube).
                parkCapillary = false;
                parkingTube = 0;
                error(cell, line);
            }
        }
        else if (has(label, "Events"))
        {
            // The flag is set for a bad value too, so the preset 5000 then reaches the positions
            // of a file without an Events column.
            general.haveEvents = true;
            general.events = 5000;
            if (!intIn(value, 100, 200000, general.events))
                error(cell, line);
        }
        else if (has(label, "Time Limit"))
        {
            general.haveTime = true;
            general.time = 600;
            if (!intIn(value, 1, 600, general.time))
                error(cell, line);
        }
        else if (has(label, "Dilution"))
        {
            general.dilution = 1.0;
            if (!dilutionIn(value, general.dilution))
                error(cell, line);
        }
        else if (has(label, "volume"))
        {
            general.volume = 10.0;
            if (!numberIn(value, 0.1, 10000000.0, general.volume))
                error(cell, line);
        }
        else if (has(label, "Mix Time") || has(label, "Mix the sample for"))
        {
            general.haveMixTime = true;
            // The preset of 3 seconds becomes the stored 2.
            int seconds = 3;
            if (!intIn(value, 1, 10, seconds))
                error(cell, line);
            general.mixTime = seconds - 1;
        }
        else if (has(label, "Mix Speed") || has(label, "Mix at"))
        {
            general.haveMixSpeed = true;
            general.mixSpeed = has(value, "High")     ? 2
                               : has(value, "Medium") ? 1
                               : has(value, "Low")    ? 0
                                                      : (error(cell, line), 2);
        }
        else if (has(label, "Replicates"))
        {
            general.replicates = 1;
            // "No" is not a number but has an n, so it means one replicate without an error. The
            // bound of 15 is the one for tubes; applyDefaults cuts it for wells.
            if (!intIn(value, 1, 15, general.replicates) && !has(value, "n"))
                error(cell, line);
        }
        else if (has(label, "Autosave"))
        {
            general.haveAutosave = true;
            general.autosave = yesNo(value, on) ? on : (error(cell, line), false);
        }
    };

    static const QRegularExpression kPosition(QStringLiteral("^([A-PT])([0-9]{1,2})$"));
    int lineNumber = 1;
    for (QStringList& cells : records)
    {
        if (cells.join(QString()).simplified().isEmpty())
            continue;
        ++lineNumber;
        QString id;
        bool havePosition = false;
        int row = 0;
        int column = 0;
        TCsvValues values;
        for (int k = 0; k < cells.size(); ++k)
        {
            const QString cell = cells.at(k).simplified();
            if (k == columnOf[SampleId])
            {
                // splitRecord gave the quoted form's ID as it stands; any other is trimmed.
                const QString& raw = cells.at(k);
                id = raw.startsWith(kQuotedMark) ? raw.mid(1) : cell;
                id = csvUnshield(id);
            }
            else if (k == columnOf[SampleWell])
            {
                const QRegularExpressionMatch match = kPosition.match(cell);
                // T is tested first because it lies beyond the last row letter and would fail that
                // bound. T3 then gives row -1 and column 2, B7 gives row 1 and column 6.
                if (match.hasMatch() && (match.captured(1) == u"T" || match.captured(1).at(0) <= lastRow))
                {
                    havePosition = true;
                    row = match.captured(1) == u"T" ? -1 : match.captured(1).at(0).unicode() - u'A';
                    column = match.captured(2).toInt() - 1;
                }
                else
                {
                    error(k, lineNumber);
                }
            }
            else if (k == columnOf[Events])
            {
                // After a bad cell events is still 5000, and the flag makes sure that this default
                // is what the position gets.
                values.haveEvents = true;
                if (!intIn(cell, 100, 200000, values.events))
                    error(k, lineNumber);
            }
            else if (k == columnOf[TimeLimit])
            {
                values.haveTime = true;
                if (!intIn(cell, 1, 600, values.time))
                    error(k, lineNumber);
            }
            else if (k == columnOf[Dilution])
            {
                if (!dilutionIn(cell, values.dilution))
                {
                    // A zero left here would read as "not given", so a bad cell puts 1.0 in its
                    // place.
                    values.dilution = 1.0;
                    error(k, lineNumber);
                }
            }
            else if (k == columnOf[SampleVolume])
            {
                if (!numberIn(cell, 0.1, 10000000.0, values.volume))
                {
                    values.volume = 10.0;
                    error(k, lineNumber);
                }
            }
            else if (k == columnOf[MixTime])
            {
                values.haveMixTime = true;
                int seconds = 3;
                if (!intIn(cell, 1, 10, seconds))
                    error(k, lineNumber);
                values.mixTime = seconds - 1;
            }
            else if (k == columnOf[MixSpeed])
            {
                values.haveMixSpeed = true;
                values.mixSpeed = has(cell, "High")     ? 2
                                  : has(cell, "Medium") ? 1
                                  : has(cell, "Low")    ? 0
                                                        : (error(k, lineNumber), 2);
            }
            else if (k == columnOf[Replicates])
            {
                // A tube may have 15 replicates, a well 8. The position read so far decides, so
                // while this line has given none the tube's bound applies.
                const bool tube = !havePosition || row < 0;
                values.replicates = 1;
                if (!intIn(cell, 1, tube ? 15 : 8, values.replicates))
                {
                    values.replicates = 1;
                    if (!has(cell, "n"))
                        error(k, lineNumber);
                }
            }
            else if (k == columnOf[Autosave])
            {
                bool on = false;
                values.haveAutosave = true;
                values.autosave = yesNo(cell, on) ? on : (error(k, lineNumber), false);
            }
            else if (k == columnOf[GeneralSettings] && k + 1 < cells.size() &&
                     !cells.at(k + 1).simplified().isEmpty())
            {
                // The value stands in the cell after the label, and errors point there. This
                // happens before the position is looked at, so a setting counts even on a line
                // whose position is not valid.
                applyGeneral(cell, cells.at(k + 1).simplified(), k + 1, lineNumber);
            }
        }

        TSampleContainer* position = havePosition ? sample(row, column) : nullptr;
        if (!position)
            continue;
        if (row < 0 && !isSelectableTube(column + 1))
        {
            // A tube the editor cannot mark: its values stay, a sample ID for it is an error.
            if (!id.isEmpty())
                error(columnOf[SampleWell], lineNumber);
            id.clear();
        }
        // The ID alone decides whether the position is acquired, which is the counterpart of the
        // empty ID cell in writeCsv.
        if (!id.isEmpty())
        {
            position->sampleID = id;
            position->acquire = true;
        }
        else
        {
            position->acquire = false;
        }
        if (values.dilution > 0.0)
            position->dilutionFactor = float(values.dilution);
        if (values.volume > 0.0)
            position->originalVolume = float(values.volume);
        if (values.haveEvents)
            position->eventsToAcquire = values.events;
        if (values.haveTime)
            position->timeToAcquire = values.time;
        if (columnOf[Autosave] > 0 && values.haveAutosave)
            position->autoSaveFCS = values.autosave;
        if (values.haveMixSpeed)
            position->mixSpeed = values.mixSpeed;
        if (values.haveMixTime)
            position->mixTime = values.mixTime;
        if (values.replicates > 1)
            position->replicates = values.replicates;
    }

    // The settings may come in any order, so combinations can be settled only after the last line.
    // Cleaning option 1 does not go with every 12 samples; it is raised to 24.
    if (cleanType == 1 && quickCleanFrequency == 12)
        quickCleanFrequency = 24;
    // When both wash settings are on, the mixer's wins, which agrees with what
    // generalSettingsCsvCell writes.
    if (washMixerState)
        washCapillaryState = false;

    // The general values stand in for the columns the file does not have.
    const auto applyDefaults = [&](TSampleContainer& position, bool tube)
    {
        // This needs the finished worklist: acquire and the general values are known only after
        // all lines.
        if (!position.acquire)
            return;
        if (columnOf[Events] < 0 && general.haveEvents)
            position.eventsToAcquire = general.events;
        if (columnOf[TimeLimit] < 0 && general.haveTime)
            position.timeToAcquire = general.time;
        if (columnOf[Dilution] < 0 && general.dilution > 0.0)
            position.dilutionFactor = float(general.dilution);
        if (columnOf[SampleVolume] < 0 && general.volume > 0.0)
            position.originalVolume = float(general.volume);
        if (columnOf[MixSpeed] < 0 && general.haveMixSpeed)
            position.mixSpeed = general.mixSpeed;
        if (columnOf[MixTime] < 0 && general.haveMixTime)
            position.mixTime = general.mixTime;
        if (columnOf[Autosave] < 0 && general.haveAutosave)
            position.autoSaveFCS = general.autosave;
        // With a general value of 12, a tube gets 12 replicates and a well 8.
        if (columnOf[Replicates] < 0 && general.replicates > 1)
            position.replicates = tube ? general.replicates : qMin(general.replicates, 8);
    };
    for (int tube = 0; tube < 10; ++tube)
        if (TSampleContainer* position = sample(-1, tube))
            applyDefaults(*position, true);
    for (TSampleContainer& well : mTray->wells)
        applyDefaults(well, false);

    if (errors.size() >= 4)
    {
        errors.chop(1);
        errorText = errors;
        return 2;
    }
    return 0;
}
