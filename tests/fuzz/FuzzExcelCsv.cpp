// The spreadsheet utility's reading of a result CSV: the assay and software version it names, and the
// template chosen from them.
#include "ZarvoFuzz.h"

#include "CZarvoExcelUtilDoc.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

namespace
{
QString gTemplates;
} // namespace

// A result file's head for each assay and version the utility knows.
void ZarvoFuzzSeeds()
{
    int n = 0;
    for (const auto& version : CZarvoExcelUtilDoc::VersionTable())
        for (const auto& assay : CZarvoExcelUtilDoc::AssayTable())
            ZarvoFuzz::WriteSeed(QStringLiteral("result%1.csv").arg(n++),
                                 "Date - 05-MAR-2005\r\nSoftware Name - " + assay.text.toByteArray() +
                                     "\r\nVersion Number - " + version.text.toByteArray() +
                                     "\r\nSample,Events\r\nA01,2000\r\n");
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    QBuffer assay;
    assay.setData(bytes);
    assay.open(QIODevice::ReadOnly);
    CZarvoExcelUtilDoc::ReadAssayType(assay);
    QBuffer version;
    version.setData(bytes);
    version.open(QIODevice::ReadOnly);
    CZarvoExcelUtilDoc::ReadSoftwareVersion(version);
    // Every template exists, so that a recognised file goes on to name one.
    if (gTemplates.isEmpty())
    {
        gTemplates = ZarvoFuzz::OutputFolder() + QStringLiteral("/../Templates");
        QDir().mkpath(gTemplates);
        for (const auto& version : CZarvoExcelUtilDoc::VersionTable())
            for (const auto& assay : CZarvoExcelUtilDoc::AssayTable())
                QFile(CZarvoExcelUtilDoc::TemplatePath(gTemplates, assay.code, version.code))
                    .open(QIODevice::WriteOnly);
    }
    CZarvoExcelUtilDoc::ChooseTemplate(ZarvoFuzz::InputFile(data, size, QStringLiteral(".csv")), gTemplates);
}
