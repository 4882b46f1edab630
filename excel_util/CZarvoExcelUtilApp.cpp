#include "CZarvoExcelUtilApp.h"

#include "CZarvoExcelUtilDoc.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <cstdio>
#include <cstring>

using namespace Qt::StringLiterals;

namespace
{
// The answer seam: when set, no dialog or message box is shown. The open-file dialog answers with its
// value (empty: cancelled) and each message box is written to standard error instead.
constexpr const char* kAnswerVariable = "ZARVO_EXCEL_UTIL_ANSWER";

void printLine(const QString& text)
{
    std::fputs(("ZarvoExcelUtil: " + text + u'\n').toLocal8Bit().constData(), stderr);
}
} // namespace

int CZarvoExcelUtilApp::InitInstance(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0))
        return std::fputs("usage: ZarvoExcelUtil [file.csv]\n"
                          "Opens a result CSV in the spreadsheet template of its assay and software version;\n"
                          "without a file it asks for one. Exit status: 0 opened (or nothing chosen), 1 the\n"
                          "file could not be opened, 2 usage.\n",
                          stdout) < 0;
    if (argc > 2)
    {
        printLine(u"one CSV file at most: ZarvoExcelUtil [file.csv]"_s);
        return 2;
    }
    CZarvoExcelUtilDoc doc;
    if (argc == 2)
    {
        // No window at all, so no GUI application either.
        const QString path = QString::fromLocal8Bit(argv[1]);
        QCoreApplication app(argc, argv);
        const QString error = doc.OnOpenDocument(path);
        if (error.isEmpty())
            return 0;
        printLine(error);
        return 1;
    }

    // The dialog (and a message box after it) are the only reasons for a GUI application.
    QApplication app(argc, argv);
    const std::optional<QString> chosen = AskForCsv();
    if (!chosen)
        return 0;
    const QString error = doc.OnOpenDocument(*chosen);
    if (error.isEmpty())
        return 0;
    printLine(error);
    ShowMessage(error);
    return 1;
}

std::optional<QString> CZarvoExcelUtilApp::AskForCsv()
{
    QString chosen;
    if (qEnvironmentVariableIsSet(kAnswerVariable))
        chosen = qEnvironmentVariable(kAnswerVariable);
    else
        chosen = QFileDialog::getOpenFileName(nullptr, u"Open"_s, QString(),
                                              u"CSV Files (*.csv);;All Files (*.*)"_s);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void CZarvoExcelUtilApp::ShowMessage(const QString& text)
{
    if (qEnvironmentVariableIsSet(kAnswerVariable))
        printLine(u"message box: "_s + text);
    else
        QMessageBox::warning(nullptr, u"ZarvoExcelUtil"_s, text);
}
