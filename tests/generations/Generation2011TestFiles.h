// Data-set helpers of the 2011 library builds' tests: mutated data sets fed to the readers, an engine made
// through the exports, and a data set of an engine's own.
#pragma once

#include "GenerationTestFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <vector>

#include "runner/ZarvoStepTable.h"

class CZarvoAssayEngine;
class CZarvoInstrumentDriver;

// One step table of a build and what it must be: its length, the one step the host may force and the last
// step's description.
struct StepTableCase
{
    const char* name;
    ZarvoStepTable::Steps steps;
    int count;
    int skipStep;
    const char* last;
};
// Each table has its length, its last description and exactly its one forced step, and every step is
// well-formed XML by an independent parser (xmllint).
void ExpectStepTablesWellFormed(const std::vector<StepTableCase>& tables);

// A data set's bytes with one keyword value of a kind the readers take replaced by a hostile text (or a few),
// or bytes flipped past the HEADER.
QByteArray MutateDataSet(const QByteArray& original, std::mt19937& random);
using ZarvoHandle = intptr_t;
// Rounds of mutated seeds written to path and fed to the instrument's settings reader, the engine's keyword
// readers, the 2011 event reader and, through the exports (handle), compatibility, conversion and closing.
// Nothing may crash or hang.
void FuzzReaders(CZarvoAssayEngine& engine, CZarvoInstrumentDriver& instrument, ZarvoHandle handle,
                 const std::vector<QByteArray>& seeds, int rounds, unsigned seed, const QString& path);

// An engine of a library build made through the exports (the library context reset, handles forgotten first)
// on a test instrument of `channels` channels; shut down and forgotten again at the end.
class CTestInstrumentDriver;
struct ExportedEngineRig
{
    using Factory = std::function<ZarvoHandle(ZarvoHandle driver, int* status)>;
    ExportedEngineRig(int channels, const Factory& make);
    ~ExportedEngineRig();
    ExportedEngineRig(const ExportedEngineRig&) = delete;
    ExportedEngineRig& operator=(const ExportedEngineRig&) = delete;
    // The handle of the session opened for analysis, 0 or -1 when it was refused.
    ZarvoHandle Open(const QString& path) const;

    std::unique_ptr<CTestInstrumentDriver> instrument;
    ZarvoHandle driver = 0;
    ZarvoHandle engine = 0;
};
// The file at path, one whose conversion fails part-way, is refused by the rig's engine and left byte for
// byte as it was.
void ExpectRefusedAndUnchanged(const ExportedEngineRig& rig, const QString& path);
// /usr/bin/python3 on script with arguments: its exit code (-1 when it did not end normally), its output and
// errors in output.
int RunPython(const QString& script, const QStringList& arguments, QString* output = nullptr);
// A file's bytes, empty when it cannot be read.
QByteArray FileBytes(const QString& path);

// The bytes of a file at path holding one data set of the engine's keywords and its repository's parameters.
QByteArray OwnDataSet(CZarvoAssayEngine& engine, const QString& path);
