// Hands a result CSV to the spreadsheet template of its assay and software version.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <array>

class QIODevice;

class CZarvoExcelUtilDoc
{
public:
    struct AssayRow
    {
        QByteArrayView text;
        int code;
        const char* templateCode;
    };
    struct VersionRow
    {
        QByteArrayView text;
        int code;
        const char* releaseCode;
    };
    static const std::array<AssayRow, 10>& AssayTable();
    static const std::array<VersionRow, 5>& VersionTable();

    // The code of the first line holding "Software Name -" ("Version Number -"): 0 when no row matches,
    // -1 when the device cannot be read.
    static int ReadAssayType(QIODevice& csv);
    static int ReadSoftwareVersion(QIODevice& csv);

    static QString TemplateCode(int assay);  // empty for 0
    static QString ReleaseCode(int version); // "R21" for 0

    // "Templates" beside the program, or under $ZARVO_ROOT.
    static QString TemplateFolder();
    static QString TemplatePath(const QString& folder, int assay, int version);
    // $TMPDIR (or /tmp) + "/ZarvoExcelXfer.txt"; empty when that folder does not exist.
    static QString TransferFilePath();

    // The template a CSV asks for, or why there is none.
    struct Choice
    {
        QString csvPath; // absolute
        QString templatePath;
        QString error;
    };
    static Choice ChooseTemplate(const QString& csvPath, const QString& templateFolder);

    // $ZARVO_SPREADSHEET_CMD, or LibreOffice from the PATH.
    struct Command
    {
        QString program;
        QStringList arguments;
        QString error;
    };
    static Command SpreadsheetCommand();

    // Replaces whatever holds `path` (a symbolic link included, never followed) with a new file holding
    // `content`; the error, or empty.
    static QString WriteTransferFile(const QString& path, const QByteArray& content);

    // The whole hand-over; empty when the spreadsheet program was started, else the one-line reason.
    QString OpenInSpreadsheet(const QString& csvPath);
    QString OnOpenDocument(const QString& csvPath) { return OpenInSpreadsheet(csvPath); }
};
