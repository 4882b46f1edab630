// The step tables of the cleaning protocols, as data: one row per step, in step order from 1 (number,
// description shown while it runs, milliseconds allocated or 0 for no limit, operator may skip, XML).
// tests/tools/test_clean_steps.py reads these rows to expand the GoTo loops and to check every XML text.
#include "ZarvoCleanStepTables.h"

namespace ZarvoCleanStepTables
{
namespace
{
// The backflush without loading (fill the pump with the intake open, then backflush).
const ZarvoCleanStep kBackflushOnly[] = {
    {1, "Starting Backflush", 100, true, "<Step><AssayLog str='' /></Step>"},
    {2, "Filling Pump", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Clean' /></Step>"},
    {3, "End of Filling Pump", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {4, "Backflushing...", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {5, "End of Backflush", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
};

// Capillary cleaning 120 s, then backflush and 20-second capillary cleaning twice (step 8 goes back to step 5 once).
const ZarvoCleanStep kCleaning[] = {
    {1, "Cleaning", 120000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {2, "End of Cleaning", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {3, "Backflush", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {4, "End of Backflush", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {5, "Cleaning", 20000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {6, "End of Cleaning", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {7, "Backflush", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {8, "End of Backflush", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='4' repeatCount='1' /></Step>"},
};

// The super clean the cleaning window's backflush starts: the backflush without loading, then the capillary
// cleaning with its two backflushes (step 13 goes back to step 10 once).
const ZarvoCleanStep kSuperClean[] = {
    {1, "Starting Super Clean", 100, true, "<Step><AssayLog str='' /></Step>"},
    {2, "Filling Pump", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Clean' /></Step>"},
    {3, "End of Filling Pump", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {4, "Backflushing...", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {5, "End of Backflush", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {6, "Cleaning", 120000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {7, "End of Cleaning", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {8, "Backflush", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {9, "End of Backflush", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {10, "Cleaning", 20000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {11, "End of Cleaning", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {12, "Backflush", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {13, "End of Backflush", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='9' repeatCount='1' /></Step>"},
};

// A 120-second capillary rinse and a waste cycle, twice (step 4 goes back to step 1 once).
const ZarvoCleanStep kCleaningSub[] = {
    {1, "Cleaning", 120000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {2, "End of Cleaning", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {3, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Waste' /></Step>"},
    {4, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='0' repeatCount='1' /></Step>"},
};

// Pump cleaning with the intake open and a waste cycle, steps 2 to 5 four times (step 5 goes back to step 2 three times).
const ZarvoCleanStep kCleaningCycle[] = {
    {1, "Cleaning Pump ", 10, true, "<Step></Step>"},
    {2, "Cleaning Pump ", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Clean' /></Step>"},
    {3, "End of Cleaning Pump", 100, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {4, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Waste' /></Step>"},
    {5, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='1' repeatCount='3' /></Step>"},
    {6, "Cleaning Complete", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
};

// The small-tube instrument's whole clean and shutdown, with three operator prompts (no description, no time limit).
const ZarvoCleanStep kCleanShutdownVimo2[] = {
    {1, nullptr, 0, true, "<Step><AssayLog str='Ready to Start, Load Sample Tube with DI Water' /><Dialog text='MSG::Load Sample Tube with DI Water##TITLE::Ready to Start' /></Step>"},
    {2, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
    {3, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {4, "Cleaning Capillary", 30000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {5, "End of Cleaning Capillary", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {6, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
    {7, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {8, "Cleaning Pump", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Clean' /></Step>"},
    {9, "End of Cleaning Pump", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {10, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
    {11, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='7' repeatCount='2' /></Step>"},
    {12, "Cleaning Capillary", 60000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {13, "End of Cleaning Capillary", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {14, "Backflush", 20000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {15, "End of Backflush", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='11' repeatCount='1' /></Step>"},
    {16, nullptr, 0, true, "<Step><AssayLog str='Ready to Start, Remove the old sample tube and load a new sample tube Half-filled with VXL' /><Dialog text='MSG::Remove the old sample tube and load a new sample tube Half-filled with Cleaning Solution##TITLE::Ready to Start' /></Step>"},
    {17, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
    {18, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {19, "Cleaning Pump", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Clean' /></Step>"},
    {20, "End of Cleaning Pump", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {21, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
    {22, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='18' repeatCount='2' /></Step>"},
    {23, "Cleaning Pump", 10000, true, "<Step><AssayLog str='' /><Motor speed='500' action='Clean' /></Step>"},
    {24, "End of Cleaning Pump", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {25, "Backflush", 10000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {26, "End of Backflush", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {27, "Cleaning Capillary", 30000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {28, "End of Cleaning Capillary", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {29, "Backflush", 10000, true, "<Step><AssayLog str='' /><Motor speed='100' action='BackFlush' /></Step>"},
    {30, "End of Backflush", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='26' repeatCount='1' /></Step>"},
    {31, nullptr, 0, true, "<Step><AssayLog str='Ready to Start, load a new sample tube filled with clean water' /><Dialog text='MSG::Remove the old sample tube and load a new sample tube filled with clean water##TITLE::Cleaning Complete ' /></Step>"},
    {32, "Rinsing Capillary", 80000, true, "<Step><AssayLog str='' /><Motor speed='25' action='Capillary' /></Step>"},
    {33, "End of Capillary Rinse", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /></Step>"},
    {34, "Waste Cycle", 10000, true, "<Step><AssayLog str='' /><Motor speed='250' action='Waste' /></Step>"},
    {35, "End of Waste Cycle", 1000, true, "<Step><AssayLog str='' /><Motor action='Stop' /><GoTo step='31' repeatCount='3' /></Step>"},
    {36, "Cleaning Complete", 1000, true, "<Step><AssayLog str='' /></Step>"},
};

} // namespace

// The count is the size of the whole array divided by the size of one row, so a row added or taken
// out changes it without further edits. This holds only for the array itself; on a pointer the
// same division would give a wrong number. Both members are constant expressions, so the tables
// are ready before the constructor of any static object runs. The five rows here allocate 100 +
// 10000 + 100 + 20000 + 100 ms, 30.3 s in all.
const ZarvoCleanStepTable BackflushOnly = {kBackflushOnly, sizeof kBackflushOnly / sizeof kBackflushOnly[0]};
// The step attribute of a GoTo counts from 0 while the rows count from 1, so step='4' means row 5.
// Rows 1 to 4 allocate 141.1 s and the two passes of rows 5 to 8 take 41.1 s each: 223.3 s over 12
// executed steps. A row inserted ahead of a loop moves its target, so the row numbers and the GoTo
// values behind it have to change together.
const ZarvoCleanStepTable Cleaning = {kCleaning, sizeof kCleaning / sizeof kCleaning[0]};
// Rows 6 to 13 are rows 1 to 8 of kCleaning moved up by five, which turns GoTo step='4' there into
// step='9' here. The arrays share no data, so a change to one sequence has to be made in the other
// by hand. The time allocated is 30.3 s for the first five rows plus 223.3 s, 253.6 s in all.
const ZarvoCleanStepTable SuperClean = {kSuperClean, sizeof kSuperClean / sizeof kSuperClean[0]};
// With step='0' the loop covers the whole table from its first row. One pass allocates 120 + 1 +
// 10 + 1 = 132 s, both passes 264 s.
const ZarvoCleanStepTable CleaningSub = {kCleaningSub, sizeof kCleaningSub / sizeof kCleaningSub[0]};
// repeatCount gives the extra passes, not the total, so 3 means four passes of rows 2 to 5. Rows 1
// and 6 lie outside the loop and run once: 10 + 4 x 21100 + 1000 = 85410 ms over 18 executed
// steps.
const ZarvoCleanStepTable CleaningCycle = {kCleaningCycle, sizeof kCleaningCycle / sizeof kCleaningCycle[0]};
// Five loops that neither nest nor overlap: rows 8 to 11 run three times, 12 to 15 twice, 19 to 22
// three times, 27 to 30 twice and 32 to 35 four times. The prompts in rows 1, 16 and 31 stay
// outside them, so the operator is asked once for each tube. The 36 rows become 72 executed steps
// with 835 s allocated, to which the unlimited prompts add the operator's own time.
const ZarvoCleanStepTable CleanShutdownVimo2 = {kCleanShutdownVimo2, sizeof kCleanShutdownVimo2 / sizeof kCleanShutdownVimo2[0]};
} // namespace ZarvoCleanStepTables

// Copies the rows one by one, in table order, into steps that own their strings, so the result
// does not depend on the table afterwards. GoTo loops are not expanded: the XML is passed on as
// text and the vector has exactly one step per row. The table's pointer must be valid for count
// rows.
std::vector<CZarvoProtocol::ProtocolStep> ZarvoCleanStepTables::Steps(const ZarvoCleanStepTable& table)
{
    std::vector<CZarvoProtocol::ProtocolStep> steps;
    // A count of 0 gives an empty vector without reading the steps pointer.
    for (std::size_t i = 0; i < table.count; ++i)
    {
        const ZarvoCleanStep& row = table.steps[i];
        // A new step for each row, so nothing set for one row can carry over into the next.
        CZarvoProtocol::ProtocolStep step;
        // The number comes from the row and not from the loop index, so a misnumbered row would
        // keep its wrong number here.
        step.nStepNumber = row.number;
        // A null description, as in the three prompt rows, becomes a null QString, which also
        // tests as empty. Latin-1 turns each byte into one character, so a character stored in
        // UTF-8 as several bytes would come out as several characters; the table texts are plain
        // ASCII.
        step.strDescription = row.description ? QString::fromLatin1(row.description) : QString();
        // The 0 of the prompt rows is handed on unchanged and keeps its meaning of no limit.
        step.lnTimeAllocated = row.timeMs;
        step.bAllowForcedNextStep = row.allowSkip;
        // The text is not parsed here, so malformed XML would pass through this function
        // unnoticed.
        step.strXML = QString::fromLatin1(row.xml);
        // Appending in order puts row n at index n - 1, the same count from 0 that the GoTo texts
        // use: row 5 lands at index 4.
        steps.push_back(step);
    }
    return steps;
}
