// The result table an assay writes beside its FCS session: a plain CZarvoFile, closed when destroyed.
#pragma once

#include "files/CZarvoFile.h"
#include "platform/ZarvoExport.h"

class ZARVO_EXPORT CZarvoCSVFile : public CZarvoFile
{
public:
    CZarvoCSVFile();
    ~CZarvoCSVFile() override;
};
