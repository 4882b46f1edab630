// The pieces of a chained FCS session file that its writer puts down and mends in place: a data set's
// beginning with its name, a fixed-width keyword value found and patched, a data set undone.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <span>

class CZarvoFCSFile;

namespace ZarvoFcsDatasetWrite
{
// The data set name a path is stored under ("\\" between its folders, UTF-8).
QByteArray DatasetName(const QString& name);
// The HEADER and the first TEXT keywords of a data set at start; the file is left behind the TEXT.
void WriteBeginning(CZarvoFCSFile* file, qint64 start, const char* version, const char* beginning,
                    const QByteArray& name, const QString& os);
// The absolute position and width of a keyword's value in the TEXT of the data set at start.
bool FindValueSlot(CZarvoFCSFile* file, qint64 start, QByteArrayView keyword, qint64& at, int& width);
// Each step with the file at the data set's start, in their order; the first non-zero result ends them.
int RunFromStart(CZarvoFCSFile* file, qint64 start, std::span<const std::function<int()>> steps);
// Overwrites a fixed-width value in place; false (nothing written) when the number does not fit.
bool PatchValue(CZarvoFCSFile* file, qint64 at, int width, qint64 value);
// Puts the file back as it was before the data set that began at start: the previous $NEXTDATA restored,
// the file cut back and indexed again. False when the file could not be restored.
bool Rollback(CZarvoFCSFile* file, qint64 start, const QByteArray& original, qint64 patchAt, int expectedCount);
} // namespace ZarvoFcsDatasetWrite
