// The independent readers the vector copies are checked with: xmllint, rsvg-convert, pdfinfo and pdftoppm
// (installed by scripts/setup), each run on the bytes through a temporary file.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace vectortools
{
struct TToolResult
{
    bool ran = false;
    int exitCode = -1;
    QByteArray output;
    QString complaint;
};

// Writes the bytes to "input" in a temporary folder and runs the tool with the arguments, in which
// "%in", "%out" and "%dir" stand for the input file, the output file read back and the folder.
inline TToolResult runTool(const char* tool, const QByteArray& bytes, QStringList arguments,
                           QByteArray* outputFile = nullptr, const QString& outputName = QStringLiteral("output"))
{
    TToolResult result;
    const QString program = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    if (program.isEmpty())
    {
        result.complaint = QStringLiteral("%1 is not installed (scripts/setup installs it)").arg(tool);
        return result;
    }
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("input"));
    const QString out = dir.filePath(outputName);
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    {
        result.complaint = QStringLiteral("no temporary file");
        return result;
    }
    file.close();
    for (QString& argument : arguments)
        argument.replace(QLatin1String("%in"), in)
            .replace(QLatin1String("%out"), out)
            .replace(QLatin1String("%dir"), dir.path());
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit)
    {
        result.complaint = QStringLiteral("%1 did not finish").arg(tool);
        return result;
    }
    result.ran = true;
    result.exitCode = process.exitCode();
    result.output = process.readAllStandardOutput();
    result.complaint = QString::fromLocal8Bit(process.readAllStandardError());
    if (outputFile)
    {
        QFile produced(out);
        if (produced.open(QIODevice::ReadOnly))
            *outputFile = produced.readAll();
    }
    return result;
}

// The SVG drawn by rsvg-convert at its own size; null when it refuses.
inline QImage svgRendered(const QByteArray& svg, QString* complaint)
{
    QByteArray png;
    const TToolResult result =
        runTool("rsvg-convert", svg, {QStringLiteral("-o"), QStringLiteral("%out"), QStringLiteral("%in")}, &png);
    *complaint = result.complaint;
    if (!result.ran || result.exitCode != 0)
        return {};
    return QImage::fromData(png, "PNG");
}

// The first page at the resolution, as pdftoppm draws it; null when it refuses.
inline QImage pdfRendered(const QByteArray& pdf, int dpi, QString* complaint)
{
    QByteArray png;
    const TToolResult result =
        runTool("pdftoppm", pdf,
                {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-singlefile"),
                 QStringLiteral("%in"), QStringLiteral("%dir/page")},
                &png, QStringLiteral("page.png"));
    *complaint = result.complaint;
    if (!result.ran || result.exitCode != 0)
        return {};
    return QImage::fromData(png, "PNG");
}

// What pdfinfo says of the document, "Page size:" line and all; empty when it refuses.
inline QString pdfInfo(const QByteArray& pdf, QString* complaint)
{
    const TToolResult result = runTool("pdfinfo", pdf, {QStringLiteral("%in")});
    *complaint = result.complaint;
    if (!result.ran || result.exitCode != 0)
        return {};
    return QString::fromLocal8Bit(result.output);
}
} // namespace vectortools
