#include "GenerationTestFiles.h"

#include "engine/CZarvoAssayEngine.h"
#include "events/CZarvoEventRepository.h"
#include "files/CZarvoFCSFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
QByteArray Field(qint64 value, int width)
{
    return QByteArray::number(value).rightJustified(width, ' ');
}
} // namespace

QByteArray Target(int parameters)
{
    const QByteArray text = "/$NEXTDATA/         0/$PAR/" + QByteArray::number(parameters) + "/";
    return "FCS3.0    " + Field(58, 8) + Field(57 + text.size(), 8) + Field(0, 8) + Field(0, 8) + Field(0, 8) +
           Field(0, 8) + text;
}

QByteArray WriteParameters(CZarvoEventRepository& r)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.fcs");
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Target(r.GetNumParameters()));
    out.close();
    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
    EXPECT_EQ(r.WriteEventParameters(&file), 0);
    file.close();
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}

QByteArray WrittenKeywords(CZarvoAssayEngine& engine, const QString& path)
{
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Target(1));
    out.close();
    CZarvoFCSFile file;
    EXPECT_EQ(file.Open(path, ZarvoUpdate), 0);
    EXPECT_EQ(engine.BeginWriteFCS(&file), 0);
    file.close();
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    return in.readAll();
}
