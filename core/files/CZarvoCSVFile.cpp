/*
 * Closes the file explicitly, before the CZarvoFile base destructor runs.
 */
#include "files/CZarvoCSVFile.h"

CZarvoCSVFile::CZarvoCSVFile() = default;

CZarvoCSVFile::~CZarvoCSVFile()
{
    CZarvoFile::close();
}
