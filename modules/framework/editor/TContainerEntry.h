// What the page makes of a container typed into the automation group's adjust-settings, backflush and
// quick-clean fields.
#pragma once

#include <QString>

enum class TContainerField
{
    AdjustSettings, // a well "A01".."H12" or a tube "T01".."T10"; else "A01"
    Backflush,      // the same or a wash place "w1".."w6", never the adjust-settings container; else "w1"
    QuickClean,     // as the backflush; else "w4"
};

struct TContainerEntryResult
{
    QString Text;  // what the field shows, and (when Store) the worklist holds
    bool Store;    // the worklist takes the text
    bool Modified; // the worklist is marked modified
};

// A row letter or "T" with a one-digit number gets its "0" ("a5" -> "A05"); a text whose number is no
// whole number is invalid like any other.
TContainerEntryResult ContainerEntry(TContainerField field, const QString& text, const QString& adjustSettings);
