// The worklist editor's model from the command line: a new worklist, every field of a file as JSON, a file
// saved again as the editor saves it, and the CSV export and import as the window runs them (its messages
// printed, one a line).
#include "platform/ZarvoHelp.h"
#include "TEditorWorklist.h"
#include "TTrovlaneCsv.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <exception>

namespace
{
// The keys are fixed here and may differ from the member names, as with SaveFCS20 and StatusI, so
// renaming a member leaves the output alone. QJsonObject keeps its keys sorted, so the order of
// these lines does not show either.
QJsonObject WellJson(const TWell& well)
{
    QJsonObject o;
    o["Row"] = well.Row;
    o["Col"] = well.Column;
    o["Acquire"] = well.Acquire;
    o["EventsToAcquire"] = well.EventsToAcquire;
    o["TimeToAcquire"] = well.TimeToAcquire;
    o["SampleID"] = well.SampleID;
    o["AutoSaveFCS20"] = well.SaveFCS20;
    o["NumReplicates"] = well.Replicates;
    o["MixSpeed"] = well.MixSpeed;
    o["MixTime"] = well.MixTime;
    o["Spare1"] = well.Unused1;
    o["Spare2"] = well.Unused2;
    o["DilutionFactor"] = well.DilutionFactor;
    o["OriginalVolume"] = well.OriginalVolume;
    o["IsotypeControl"] = well.StatusI;
    o["PositiveControl"] = well.StatusP;
    return o;
}

QJsonObject WorklistJson(const TEditorWorklist& w)
{
    QJsonObject o;
    o["AssayType"] = w.AssayCode;
    // Derived from the code above, not a field of its own.
    o["AssayName"] = EditorAssayName(w.AssayCode);
    o["AcquisitionOrder"] = w.AcquisitionOrder;
    o["SampleGroupName"] = w.Name;
    o["WashCapillary"] = w.CapillaryWash;
    o["CapillaryWashTime"] = w.CapillaryWashTime;
    o["WashCapillaryAndMixer"] = w.MixerWash;
    o["MixEachWell"] = w.MixerOn;
    o["MixTime"] = w.MixTime;
    o["MixSpeed"] = w.MixSpeed;
    o["MaxTimeAfterMix"] = w.MaxTimeAfterMix;
    // The array counts from zero, the keys from one: Spare[0] is "Spare1". "Spare5" comes from a
    // separate member further down.
    for (int i = 0; i < 4; ++i)
        o[QStringLiteral("Spare%1").arg(i + 1)] = w.Spare[size_t(i)];
    o["DocVersion"] = w.DocVersion;
    o["QuickCleanFrequency"] = w.QuickCleanFrequency;
    // Written as a number, 1 or 0, not as a JSON boolean.
    o["RCSEnabled"] = w.RCSEnabled ? 1 : 0;
    o["Spare5"] = w.Spare5;
    // The limits are shown as signed 16-bit values, so one above 32767 prints negative: 65535
    // comes out as -1.
    o["VeryLowLimit"] = int16_t(w.VeryLowLimit);
    o["LowLimit"] = int16_t(w.LowLimit);
    o["MediumLimit"] = int16_t(w.HighConcLimit);
    o["SettingsFileName"] = w.SettingsFileName;
    o["OperationAfterClog"] = w.ClogOperation;
    o["AdjustSettingsWell"] = w.AdjustSettingsWell;
    o["QuickCleanWell"] = w.QuickCleanWell;
    o["BackflushWell"] = w.BackflushWell;
    o["ClogThreshold"] = w.ClogThreshold;
    o["ExpirationDate"] = w.ExpirationDate;
    o["BeadLotNumber"] = w.BeadLotNumber;
    o["ExpectedParticles"] = w.ExpectedParticles;
    o["AllowAppend"] = w.AppendAllowed;
    o["WashTubeCode"] = w.CapillaryWashTube;
    o["CleanType"] = w.CleanType;
    o["ParkTube"] = w.CleanShutdownTube;
    o["CleanAndShutdown"] = w.CleanShutdownEnabled;
    const TEditorWellArray& a = w.Wells();
    o["PlateFormat"] = a.PlateFormat;
    o["Rows"] = a.Rows;
    o["Cols"] = a.Columns;
    o["TubeCount"] = a.TubeCount;
    o["PerWellMixing"] = a.PerWellMixing;
    QJsonArray wells;
    // Rows and columns count from one in GetWell. The array runs row by row: on a plate of twelve
    // columns, row 2, column 1 is the element at index 12. Each well in these bounds must exist,
    // as the pointer is not checked.
    for (int row = 1; row <= a.Rows; ++row)
        for (int column = 1; column <= a.Columns; ++column)
            wells.append(WellJson(*a.GetWell(row, column)));
    o["Wells"] = wells;
    QJsonArray tubes;
    // Tubes count from one as well; a count of zero gives an empty array, not a missing key.
    for (int index = 1; index <= a.TubeCount; ++index)
        tubes.append(WellJson(*a.GetTube(index)));
    o["Tubes"] = tubes;
    return o;
}

// A message as the window shows it, its line breaks as "\n".
void PrintMessage(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // The text goes in as an argument, not as the format, so a percent sign in a message prints as
    // it is.
    std::printf("%s\n", text.toUtf8().constData());
}

// The flag separates help that was requested from a wrong command line. main returns the result as
// the exit status.
int Usage(bool asked = false)
{
    return ZarvoHelp::Usage(asked, "usage: trovlane_file new OUT | dump IN | resave IN OUT | export IN.zwl OUT.csv | "
                                   "import IN.csv OUT.zwl\n");
}
} // namespace

// Picks a command by its name and exact number of arguments. Each branch returns its own status;
// whatever matches none falls out of the try block to the usage text.
int main(int argc, char** argv)
{
    if (ZarvoHelp::Asked(argc, argv))
        return Usage(true);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The program name counts as the first argument, so even the shortest command, with one file,
    // makes three.
    if (args.size() < 3)
        return Usage();
    const QString command = args.at(1);
    try
    {
        if (command == QLatin1String("new") && args.size() == 3)
        {
            // As the editor's window starts one.
            TEditorWorklist worklist(0);
            // Set by hand after construction; the import below does the same when it has to start
            // an empty worklist, so both files carry the same version.
            worklist.DocVersion = TEditorWorklist::EditorDocVersion;
            worklist.SaveToFile(args.at(2));
            return 0;
        }
        if (command == QLatin1String("dump") && args.size() == 3)
        {
            const auto worklist = TEditorWorklist::CreateFromFile(args.at(2));
            const QByteArray json = QJsonDocument(WorklistJson(*worklist)).toJson(QJsonDocument::Indented);
            // Written by length, as UTF-8 bytes straight from QJsonDocument.
            std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
            return 0;
        }
        if (command == QLatin1String("resave") && args.size() == 4)
        {
            const auto worklist = TEditorWorklist::CreateFromFile(args.at(2));
            // Each well keeps the mixing the file gave it: a file saved again says what it said.
            worklist->Wells().PerWellMixing = true;
            worklist->SaveToFile(args.at(3));
            return 0;
        }
        if (command == QLatin1String("export") && args.size() == 4)
        {
            // As the window shows the worklist once it has opened it.
            const auto worklist = TEditorWorklist::CreateFromFile(args.at(2));
            // SolvanePlus mixes well by well once shown.
            worklist->Wells().PerWellMixing = worklist->AssayCode == 15;
            // Comes after PerWellMixing is settled, since the exporter and Of() are both handed
            // this worklist. Failure comes back as text, and an empty string means the file was
            // written.
            const QString error = TTrovlaneCsv::ExportToFile(args.at(3), *worklist, TCsvWindowValues::Of(*worklist));
            if (!error.isEmpty())
            {
                // A refused export is reported on standard output, like the window's messages;
                // exceptions go to standard error.
                PrintMessage(error);
                return 1;
            }
            return 0;
        }
        if (command == QLatin1String("import") && args.size() == 4)
        {
            // The window of a new worklist: its bounds and lists as they stand.
            TTrovlaneCsv::Result result = TTrovlaneCsv::ImportFile(args.at(2), TCsvWindowValues());
            // Printed before the outcome is looked at, so the messages appear for a refused import
            // too. as_const keeps the loop from detaching the list.
            for (const QString& message : std::as_const(result.Messages))
                PrintMessage(message);
            // Nothing was taken over, so no output file is written and the status is 1.
            if (result.Kind == TTrovlaneCsv::Result::Unchanged)
                return 1;
            // A reset, or a result without a worklist, still saves a file: an empty worklist takes
            // its place and the status is 0. The null test also protects the SaveToFile call
            // below.
            if (result.Kind == TTrovlaneCsv::Result::Reset || !result.Worklist)
            {
                result.Worklist = std::make_unique<TEditorWorklist>(0);
                result.Worklist->DocVersion = TEditorWorklist::EditorDocVersion;
            }
            result.Worklist->SaveToFile(args.at(3));
            return 0;
        }
    }
    catch (const std::exception& error)
    {
        // Reading and saving report failure here by exception; its text becomes the only output
        // line on standard error, with status 1.
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    // Reached by an unknown command, or a known one with the wrong number of files, such as "dump"
    // with two.
    return Usage();
}
