// The utility's one run: a CSV from the command line or from the open-file dialog, handed over, then the end.
#pragma once

#include <QString>

#include <optional>

class CZarvoExcelUtilApp
{
public:
    // The exit code: 0 when the spreadsheet program was started or the dialog was cancelled.
    int InitInstance(int argc, char** argv);

private:
    // The chosen file, or nothing when cancelled.
    std::optional<QString> AskForCsv();
    void ShowMessage(const QString& text);
};
