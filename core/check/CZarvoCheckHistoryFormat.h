// Text format of the instrument-check history file: channel table, heading rows, cell helpers, location.
#pragma once

#include "platform/ZarvoExport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

struct ZarvoCheckChannel
{
    const char* name;       // "FSC", "SSC", "BLU-V" ...
    const char* titleStem;  // "FSC Intensity", "GRN-V MFI" ...
    int maskBit;
    int slot;               // index in CheckRunStatistics
    bool hasGainMultiplier;
    bool hasVoltages;
};

class ZARVO_EXPORT CZarvoCheckHistoryFormat
{
public:
    static constexpr int kChannelCount = 12;
    static constexpr int kHeadingCells = 197;
    static constexpr int kAllChannels = 0x27FF;

    // The twelve channels in the file's column order.
    static const ZarvoCheckChannel& Channel(int index);
    // Indices into the channel table of the channels in mask, in column order.
    static QList<int> ChannelsInMask(int mask);

    // Both heading rows (caption, title) fitted to mask, each ending in CR LF.
    static QByteArray CaptionRow(int mask);
    static QByteArray TitleRow(int mask);
    // The mask that a title row names.
    static int MaskFromTitleRow(const QByteArray& titleRow);

    // Library-wide heading mask: the last SetHistoryHeadings decides what WriteHistoryHeadings writes.
    static void SetHistoryHeadings(int mask);
    static int HistoryHeadingsMask();
    static QByteArray HistoryHeadings();

    // A text from outside as one cell's content (no leading blank, no comma).
    static QByteArray PlainCell(const QString& text);
    // =\"text\" as written for the bead lot and expiry.
    static QByteArray FormulaCell(const QString& text);
    // Cells of one row split at commas outside double quotes; empty cells are kept.
    static QList<QByteArray> SplitCells(const QByteArray& row);
    // A cell's text as written by PlainCell or FormulaCell, blanks trimmed.
    static QString CellText(const QByteArray& cell);

    // Half rounds down: 2.5 gives 2, -2.5 gives -3; clamped to the 32-bit range.
    static int32_t Round(double value);

    // "<root>/Log/ZarvoCheckLog.csv": root is ZARVO_ROOT or the parent of the program's folder.
    static QString LogFolder();
    static QString HistoryFilePath();
    static QString EventLogFilePath();
};
