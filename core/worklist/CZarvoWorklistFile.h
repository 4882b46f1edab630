// The binary worklist file ("ZBin0.93"): reads it into a worklist and writes a worklist to it.
#pragma once

#include <QString>

class CZarvoWorklist;

class CZarvoWorklistFile
{
public:
    // 0 on success; 1 leaves the worklist exactly as it was.
    static int Read(const QString& path, CZarvoWorklist& worklist);
    // 0 when the whole file was written; 1 leaves an existing file unchanged.
    static int Write(const QString& path, CZarvoWorklist& worklist);

    // Assay code of a name, compared without regard to case; 0 for names the table does not know.
    static int AssayCodeForName(const QString& name);
    // Assay name of a code; "Unknown" for codes the table does not know.
    static QString AssayNameForCode(int code);
};
