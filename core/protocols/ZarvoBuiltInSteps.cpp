/*
 * Builds the fixed step lists for backflush and quick clean, each in a general and a Tivan96 form.
 * Each list is a table of description, time allocation and XML elements that Build turns into
 * protocol steps, in table order. Every row that starts the motor is followed by one that stops
 * it, so keep such pairs together when changing a table.
 */
#include "protocols/ZarvoBuiltInSteps.h"

namespace ZarvoBuiltInSteps
{
namespace
{
struct StepText
{
    const char* description;
    long allocation;
    const char* elements;
};

// Every step may be skipped by the operator; an "AssayLog" with an empty text logs the step's description.
std::vector<CZarvoProtocol::ProtocolStep> Build(std::initializer_list<StepText> steps)
{
    std::vector<CZarvoProtocol::ProtocolStep> list;
    int number = 0;
    for (const StepText& step : steps)
    {
        CZarvoProtocol::ProtocolStep built;
        // Numbers follow the table position from 1, so inserting a row renumbers all later steps.
        built.nStepNumber = ++number;
        built.strDescription = QString::fromLatin1(step.description);
        built.lnTimeAllocated = step.allocation;
        built.bAllowForcedNextStep = true;
        // The elements go in unescaped under a single root, so a quote, ampersand or less-than
        // sign in a LOG text would break the step's XML.
        built.strXML = QStringLiteral("<Step>%1</Step>").arg(QLatin1String(step.elements));
        list.push_back(built);
    }
    return list;
}

// These macros join adjacent string literals, so text and action must be literals too. The speed
// is turned into text as written: 250 gives "250", but a constant's name would give the name, not
// its value.
#define LOG(text) "<AssayLog str=\"" text "\"/>"
#define MOTOR(action, speed) "<Motor action=\"" action "\" speed=\"" #speed "\"/>"
#define STOP "<Motor action=\"Stop\"/>"
} // namespace

// The first row logs twice: the protocol's start message, then, through the empty text, "Filling
// Pump".
std::vector<CZarvoProtocol::ProtocolStep> BackFlush()
{
    return Build({
        {"Filling Pump", 10000, LOG("Backflush Protocol Started") LOG("") MOTOR("Clean", 250)},
        {"End of Filling Pump", 1000, LOG("") STOP},
        {"Backflushing...", 5000, LOG("") MOTOR("BackFlush", 100)},
        {"End of Backflush", 100, LOG("") STOP},
        {"Waste Cycle", 10000, LOG("") MOTOR("Waste", 250)},
        {"End of Waste Cycle", 1000, LOG("") STOP},
        {"Ready for Sample", 10, LOG("Backflush Protocol completed")},
    });
}

// The start message has a step of its own here, and the backflush and waste speeds are double the
// general form's: 200 and 500 against 100 and 250.
std::vector<CZarvoProtocol::ProtocolStep> BackFlushTivan96()
{
    return Build({
        {"Prepare to Backflush System", 100, LOG("Backflush Protocol Started")},
        {"Filling Pump", 10000, LOG("") MOTOR("Clean", 250)},
        {"End of Filling Pump", 1000, LOG("") STOP},
        {"Backflushing...", 5000, LOG("") MOTOR("BackFlush", 200)},
        {"End of Backflush", 100, LOG("") STOP},
        {"Waste Cycle", 10000, LOG("") MOTOR("Waste", 500)},
        {"End of Waste Cycle", 1000, LOG("") STOP},
        {"Backflush Completed", 0, LOG("Backflush Protocol Completed")},
    });
}

// The second waste cycle has no end step of its own; the Stop in the last row ends it and must
// stay there.
std::vector<CZarvoProtocol::ProtocolStep> QuickClean()
{
    return Build({
        {"Filling Pump", 10000, LOG("Quick Clean Protocol Started") LOG("") MOTOR("Clean", 250)},
        {"End of Filling Pump", 1000, LOG("") STOP},
        {"Waste Cycle", 10000, LOG("") MOTOR("Waste", 250)},
        {"End of Waste Cycle", 1000, LOG("") STOP},
        {"Cleaning System...", 30000, LOG("") MOTOR("Capillary", 25)},
        {"End of Cleaning", 1000, LOG("") STOP},
        {"Waste Cycle", 10000, LOG("") MOTOR("Waste", 250)},
        {"Ready for Sample", 10, LOG("Quick Clean Protocol Completed") STOP},
    });
}

std::vector<CZarvoProtocol::ProtocolStep> QuickCleanTivan96()
{
    return Build({
        {"Prepare to QuickClean System", 100, LOG("Quick Clean Protocol Started")},
        {"Filling Pump", 10000, LOG("") MOTOR("Clean", 250)},
        {"End of Filling Pump", 1000, LOG("") STOP},
        {"Waste Cycle", 10000, LOG("") MOTOR("Waste", 500)},
        {"End of Waste Cycle", 1000, LOG("") STOP},
        {"Cleaning System...", 30000, LOG("") MOTOR("Capillary", 20)},
        {"End of Cleaning", 1000, LOG("") STOP},
        {"Waste Cycle", 10000, LOG("") MOTOR("Waste", 500)},
        {"Quick Clean Completed", 0, LOG("Quick Clean Protocol Completed") STOP},
    });
}
} // namespace ZarvoBuiltInSteps
