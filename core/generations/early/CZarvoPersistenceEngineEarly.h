// The persistence engine of the early builds: each data set begins with the early HEADER and fixed TEXT
// start ("$BEGINANALYSIS" to "$ENDSTEXT" as 0, "$NEXTDATA", "$SYS", "ZRV$DataSetName", "$FIL"), and the
// worklist line names the worklist's own file; a data set that cannot be written leaves the session open.
#pragma once

#include "engine/CZarvoPersistenceEngine.h"

class ZARVO_EXPORT CZarvoPersistenceEngineEarly : public CZarvoPersistenceEngine
{
    Q_OBJECT
public:
    // The fixed TEXT start of a data set for the file of that name, from its first delimiter on.
    static QByteArray FixedTextStart(const QString& fileName);
    // The operating-system text of "$SYS": these builds name Windows versions only, so here it is empty.
    static void GetOSInfo(QString& text);

protected:
    bool NamesUnsavedWorklistByDataFile() const override { return false; }
    // The early builds go on with the session: the next sample is appended behind the data sets before.
    bool KeepsSessionAfterFailedAppend() const override { return true; }

private:
    void BeginDataset(CZarvoFCSFile* file, qint64 start, const char* version, const char* beginning,
                      const QString& fileName) override;
};
