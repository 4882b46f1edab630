// What every fuzz program of this folder shares. A program defines ZarvoFuzzOne (one input through its
// reader) and ZarvoFuzzSeeds (the seed files it writes with the suite's own writers); ZarvoFuzzMain.cpp gives
// libFuzzer its entry points around them.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

// One input through the reader. The reader's errors are its business; a crash, a leak, undefined
// behaviour or a hang is the finding.
void ZarvoFuzzOne(const uint8_t* data, size_t size);
// Writes the program's seeds through ZarvoFuzz::WriteSeed.
void ZarvoFuzzSeeds();

namespace ZarvoFuzz
{
// The input as a file of the program's own scratch folder, rewritten for each input; suffix as ".fcs".
QString InputFile(const uint8_t* data, size_t size, const QString& suffix);
// An empty folder for what a reader writes (an export, an installed package), emptied for each input.
QString OutputFolder();
// A seed file into the folder named by ZARVO_FUZZ_SEEDS.
void WriteSeed(const QString& name, const QByteArray& bytes);
} // namespace ZarvoFuzz
