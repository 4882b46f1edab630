// Writing an analysed group's runs as FCS files.
#include "model/TAnalysedGroup.h"

#include "model/TAnalysedGroupItem.h"
#include "model/TEventLog.h"
#include "model/TRunItem.h"
#include "platform/ZarvoSystem.h"
#include "regions/TAnalysisMethod.h"
#include "regions/TSubRegionManager.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

// FCS 2.0 data sets cannot be chained, so that choice is refused for one file rather than written as 3.0.
// Each file is put in place only when whole: a failed export leaves any file of that name as it was, and
// the runs read from it keep reading their raw events from the file they were read from.
int TAnalysedGroup::exportFcs(const QString& path, bool fcs3, bool onePerRun, int option)
{
    if (!fcs3 && !onePerRun)
    {
        traceLine(tr("ERROR: FCS 2.0 files hold one run each; %1 was not written.").arg(path));
        return -1;
    }
    QByteArray header;
    QByteArray methodBuffer;
    header.reserve(10000);
    methodBuffer.reserve(10000);
    const bool spilloverAsOwnKeyword = option != 0;

    QString pattern;
    QSaveFile file;
    if (onePerRun)
    {
        const QFileInfo info(path);
        const QString base = info.fileName().remove(QRegularExpression(QStringLiteral("\\.fcs$"),
                                                                        QRegularExpression::CaseInsensitiveOption));
        const QString folder = info.path() + QLatin1Char('/') + base;
        if (!QDir(folder).exists() && !QDir().mkpath(folder))
        {
            traceLine(tr("ERROR: Could not create the specified directory."));
            return -1;
        }
        pattern = folder + QLatin1Char('/') + base + QStringLiteral("-%1.fcs");
    }
    else
    {
        file.setFileName(path);
        if (!file.open(QIODevice::WriteOnly))
        {
            traceLine(tr("ERROR: Could not create FCS file %1").arg(path));
            return -1;
        }
    }

    const QList<TAnalysedGroupItem*> items = analysedItems();
    const int n = int(items.size());
    qint64 position = 0;
    for (int i = 0; i < n; ++i)
    {
        TAnalysedGroupItem* item = items[i];
        emit signalSavingProgress(i);
        emit signalProgressText(tr("Saving %1 out of %2...").arg(i + 1).arg(n));
        TRunItem* run = item->runItem();
        qint64 written = -1;
        QString target = path;
        if (run)
        {
            QStringList pairs;
            if (TSubRegionManager* subRegions = item->subRegionManager())
                pairs << QStringLiteral("ZRV$SUBREGIONLIST") << subRegions->writeText();
            TAnalysedGroupItem* head = item->poolHead();
            if (item->isPooled() && head && head->runItem())
                pairs << QStringLiteral("ZRV$POOLHEAD") << head->runItem()->wellId();
            // The data set carries the method it was analysed with, as the acquisition stores it.
            methodBuffer.clear();
            if (TAnalysisMethod* method = item->analysisMethod())
            {
                QDomDocument document;
                method->writeDocument(document);
                methodBuffer = document.toByteArray(1);
            }
            if (onePerRun)
            {
                target = pattern.arg(i + 1);
                QSaveFile one(target);
                if (!one.open(QIODevice::WriteOnly))
                {
                    traceLine(tr("ERROR: Could not create FCS file %1").arg(target));
                    return -1;
                }
                written = fcs3 ? run->writeFcs3(&one, 0, header, methodBuffer, pairs, false, spilloverAsOwnKeyword)
                               : run->writeFcs2(&one, header, pairs, spilloverAsOwnKeyword);
                if (written > 0 && !ZarvoSystem::CommitWhole(one))
                    written = -1;
            }
            else
            {
                written = run->writeFcs3(&file, position, header, methodBuffer, pairs, i + 1 < n,
                                         spilloverAsOwnKeyword);
                position = written;
            }
        }
        if (written <= 0)
        {
            traceLine(tr("ERROR writing file %1").arg(target));
            return -1; // an unfinished file is discarded
        }
    }
    if (!onePerRun && !ZarvoSystem::CommitWhole(file))
    {
        traceLine(tr("ERROR writing file %1").arg(path));
        return -1;
    }
    return 0;
}
