// ZarvoExcelUtil: opens a result CSV of the suite in the spreadsheet template of its assay and version.
#include "CZarvoExcelUtilApp.h"

int main(int argc, char** argv)
{
    return CZarvoExcelUtilApp().InitInstance(argc, argv);
}
