// The launcher's update package: a template archive received from the update server, checked and
// installed wholly or not at all.
#include "ZarvoFuzz.h"

#include "TTemplatePackage.h"

#include <QBuffer>
#include <QDir>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace
{
// The inner block closes the archive before the buffer is read: close() writes the zip's central
// directory, so bytes taken earlier would not be a complete archive.
QByteArray Package(const std::vector<std::pair<QString, QByteArray>>& entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        QuaZip zip(&buffer);
        zip.open(QuaZip::mdCreate);
        for (const auto& [name, bytes] : entries)
        {
            QuaZipFile entry(&zip);
            entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name));
            entry.write(bytes);
            entry.close();
        }
        zip.close();
    }
    return buffer.data();
}
} // namespace

void ZarvoFuzzSeeds()
{
    ZarvoFuzz::WriteSeed(QStringLiteral("templates.zpk"),
                         Package({{QStringLiteral("version.txt"), "3.1.0.2\r\n"},
                                  {QStringLiteral("CD4 count.zst"), QByteArray(300, 'x')},
                                  {QStringLiteral("Apoptosis.zst"), QByteArray(120, 'y')}}));
    // Joined to the install folder <scratch>/output/templates, this entry's name resolves to
    // <scratch>/outside.zst: outside the install folder, yet still within the program's own
    // scratch folder.
    ZarvoFuzz::WriteSeed(QStringLiteral("climbing.zpk"),
                         Package({{QStringLiteral("version.txt"), "3.1.0.3"},
                                  {QStringLiteral("../../outside.zst"), "z"}}));
}

void ZarvoFuzzOne(const uint8_t* data, size_t size)
{
    const QString templates = ZarvoFuzz::OutputFolder() + QStringLiteral("/templates");
    // OutputFolder() has just removed everything below it, so the install folder must be made
    // again for each input.
    QDir().mkpath(templates);
    // The result is not looked at, since a refused package is an ordinary outcome here.
    TemplatePackage::installData(QByteArray(reinterpret_cast<const char*>(data), int(size)),
                                 QStringLiteral("package.zpk"), templates, QString());
}
