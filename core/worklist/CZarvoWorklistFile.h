// The binary worklist file ("ZBin0.93"): reads it into a worklist and writes a worklist to it.
#pragma once

#include <QString>

class CZarvoWorklist;

class CZarvoWorklistFile
{
public:
    // 0 on success; 1 leaves the worklist exactly as it was.
    static int Read(const QString& path, CZarvoWorklist& worklist);
    // 0 when the whole file was written; 1 leaves an existing file unchanged. A worklist whose assay name
    // has no code (AssayCodeForName) is refused with 1.
    static int Write(const QString& path, CZarvoWorklist& worklist);

    // Assay code of a name, compared without regard to case: the code the reader maps to that name, and 8
    // for the former name "4-Parameter Tivan-96"; -1 for names without a code.
    static int AssayCodeForName(const QString& name);
    // Assay name of a code; "Unknown" for codes the table does not know.
    static QString AssayNameForCode(int code);

private:
    struct Parser;
};
