#include "model/TTrovlaneWorklist.h"

#include "model/TTrovlaneFileText.h"
#include "platform/ZarvoSystem.h"

#include <QFile>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cmath>
#include <vector>

namespace
{
using TrovlaneFileText::kMaxFileSize;
using TrovlaneFileText::speedName;
const QString kFormatError = TrovlaneFileText::formatError();
// Root, worklist, tray, position: nothing deeper is read.
constexpr int kMaxDepth = 4;

const char* flag(bool on)
{
    return on ? "true" : "false";
}

// The elements of a file as far as the reader looks, attributes in file order.
struct TXmlNode
{
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<TXmlNode> children;
};

// Parses the whole file before the worklist is touched; false for anything that is not well-formed XML.
bool parseFile(QFile& file, TXmlNode& root)
{
    QXmlStreamReader reader(&file);
    reader.setNamespaceProcessing(true);
    std::vector<TXmlNode*> open;
    bool haveRoot = false;
    while (!reader.atEnd())
    {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement)
        {
            if (open.empty())
            {
                if (haveRoot)
                    return false;
                haveRoot = true;
                root.name = reader.name().toString();
                root.attributes = reader.attributes();
                open.push_back(&root);
            }
            else if (int(open.size()) >= kMaxDepth)
            {
                reader.skipCurrentElement();
            }
            else
            {
                TXmlNode& child = open.back()->children.emplace_back();
                child.name = reader.name().toString();
                child.attributes = reader.attributes();
                open.push_back(&child);
            }
        }
        else if (token == QXmlStreamReader::EndElement)
        {
            open.pop_back();
        }
    }
    return !reader.hasError() && haveRoot;
}

bool isTrue(QStringView value)
{
    return value.compare(u"true", Qt::CaseInsensitive) == 0;
}

bool named(const QXmlStreamAttribute& attribute, const char* name)
{
    return attribute.name().compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// An integer within the bounds, else the fallback.
int intIn(QStringView value, int low, int high, int fallback)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok && number >= low && number <= high ? number : fallback;
}

double numberIn(QStringView value, double low, double high, double fallback)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && number >= low && number <= high ? number : fallback;
}
} // namespace

QList<QPair<QString, QVariant>> TTrovlaneGeneralProperties::toList() const
{
    return {{QStringLiteral("assayName"), assayName},
            {QStringLiteral("acquisitionOrder"), acquisitionOrder},
            {QStringLiteral("washChoice"), washChoice},
            {QStringLiteral("mixerState"), mixerState},
            {QStringLiteral("mixPerWell"), mixPerWell},
            {QStringLiteral("docVersion"), docVersion},
            {QStringLiteral("quickCleanFrequency"), quickCleanFrequency},
            {QStringLiteral("highConcWarningLimit"), highConcWarningLimit},
            {QStringLiteral("cleanType"), cleanType}};
}

void TTrovlaneWorklist::clampToEditorLimits()
{
    acquisitionOrder = acquisitionOrder == 1 ? 1 : 0;
    washCapillaryTime = qBound(0, washCapillaryTime, 9);
    mixerTime = qBound(0, mixerTime, 9);
    mixerSpeed = qBound(0, mixerSpeed, 5);
    if (quickCleanFrequency != 12 && quickCleanFrequency != 24 && quickCleanFrequency != 48)
        quickCleanFrequency = 96;
    if (cleanType != 2)
        cleanType = 1;
    if (cleanType == 1 && quickCleanFrequency == 12)
        quickCleanFrequency = 24;
    if (limitConcentration < 50 || limitConcentration > 9999)
        limitConcentration = 500;
    if (parkingTube < 1 || parkingTube > 9)
    {
        parkingTube = 0;
        parkCapillary = false;
    }
    if (cleanShutDownParking < 5 || cleanShutDownParking > 9)
        cleanShutDownParking = 0;
    if (!std::isfinite(clogThreshold) || clogThreshold == 0.0)
        clogThreshold = 1.0;
    clogThreshold = qBound(0.5, clogThreshold, 1000.0);
    if (!mTray)
        return;
    const auto clampPosition = [](TSampleContainer& position, bool tube)
    {
        position.eventsToAcquire = qBound(100, position.eventsToAcquire, 200000);
        position.timeToAcquire = qBound(1, position.timeToAcquire, 600);
        position.replicates = qBound(1, position.replicates, tube ? 15 : 8);
        // The readers take a dilution a little below 0.01 as written: 0.0099 is 0.01 typed short.
        if (!std::isfinite(position.dilutionFactor) || position.dilutionFactor < 0.0099f)
            position.dilutionFactor = std::isfinite(position.dilutionFactor) ? 0.01f : 1.0f;
        position.dilutionFactor = qMin(position.dilutionFactor, 100000.0f);
        if (!std::isfinite(position.originalVolume))
            position.originalVolume = 10.0f;
        position.originalVolume = qBound(0.1f, position.originalVolume, 10000000.0f);
        position.mixSpeed = qBound(0, position.mixSpeed, 2);
        position.mixTime = qBound(0, position.mixTime, 9);
    };
    for (TSampleContainer& well : mTray->wells)
        clampPosition(well, false);
    for (TSampleContainer& tube : mTray->tubes)
    {
        clampPosition(tube, true);
        if (!isSelectableTube(tube.column))
            tube.acquire = false;
    }
}

QString TTrovlaneWorklist::cellReference(int column, int line)
{
    return QString(QChar(u'A' + column)) + QString::number(line);
}

// Every read goes into a copy that replaces the worklist only when the file was read.
template <typename Read>
static int readThroughCopy(TTrovlaneWorklist& worklist, Read read)
{
    TTrovlaneWorklist copy(worklist);
    copy.errorText.clear();
    const int result = read(copy);
    if (result < 0)
    {
        worklist.errorText = copy.errorText.isEmpty() ? kFormatError : copy.errorText;
        return -1;
    }
    copy.clampToEditorLimits();
    worklist = std::move(copy);
    return result;
}

int TTrovlaneWorklist::readXml(const QString& path)
{
    return readThroughCopy(*this, [&](TTrovlaneWorklist& copy) { return copy.readXmlInto(path); });
}

int TTrovlaneWorklist::readCsv(const QString& path)
{
    return readThroughCopy(*this, [&](TTrovlaneWorklist& copy) { return copy.readCsvInto(path); });
}

int TTrovlaneWorklist::readBinary(const QString& path)
{
    if (path.indexOf(QLatin1String(".xml"), 2, Qt::CaseInsensitive) >= 2)
        return readXml(path);
    return readThroughCopy(*this, [&](TTrovlaneWorklist& copy) { return copy.readBinaryInto(path); });
}

void TTrovlaneWorklist::newTray(int trayType, int tubes)
{
    mTray = std::make_unique<TTrovlaneTray>();
    mTray->create(trayType, tubes);
    tubeCount = tubes;
}

TSampleContainer* TTrovlaneWorklist::sample(int row, int column) const
{
    TSampleContainer* container = nullptr;
    if (mTray)
        mTray->sampleAt(row, column, container);
    return container;
}

void TTrovlaneWorklist::setAcquire(int row, int column, bool on)
{
    if (TSampleContainer* container = sample(row, column))
        container->acquire = on;
}

TSampleContainer* TTrovlaneWorklist::selectSample(int row, int column)
{
    setAcquire(row, column, true);
    return sample(row, column);
}

int TTrovlaneWorklist::generalProperties(QString& assayName, short& order, short& washChoice, bool& mixing,
                                         bool& mixPerSample, int& version, int& frequency, int& limit,
                                         short& clean) const
{
    assayName = assayType.isEmpty() ? QStringLiteral("Quorla") : assayType;
    order = short(acquisitionOrder);
    washChoice = washMixerState ? 1 : washCapillaryState ? 0 : 2;
    mixing = doMixing;
    mixPerSample = mixPerWell;
    version = docVersion;
    frequency = quickCleanFrequency;
    limit = limitConcentration;
    clean = cleanType;
    return 0;
}

TTrovlaneGeneralProperties TTrovlaneWorklist::generalProperties() const
{
    TTrovlaneGeneralProperties properties;
    generalProperties(properties.assayName, properties.acquisitionOrder, properties.washChoice,
                      properties.mixerState, properties.mixPerWell, properties.docVersion,
                      properties.quickCleanFrequency, properties.highConcWarningLimit, properties.cleanType);
    return properties;
}

int TTrovlaneWorklist::sampleProperties(int row, int column, bool& acquireSample, QString& id, int& events,
                                        int& time, float& dilution, float& volume, bool& autoSave,
                                        int& replicateCount, int& speed, int& mixSeconds) const
{
    const TSampleContainer* container = sample(row, column);
    if (!container)
        return -1;
    acquireSample = container->acquire;
    id = container->sampleID;
    events = container->eventsToAcquire;
    time = container->timeToAcquire;
    dilution = container->dilutionFactor;
    volume = container->originalVolume;
    autoSave = container->autoSaveFCS;
    replicateCount = container->replicates;
    speed = container->mixSpeed;
    mixSeconds = container->mixTime;
    return 0;
}

int TTrovlaneWorklist::sampleProperties(int row, int column, TTrovlaneSampleProperties& p) const
{
    return sampleProperties(row, column, p.acquire, p.sampleID, p.eventsToAcquire, p.timeToAcquire,
                            p.dilutionFactor, p.originalVolume, p.autoSaveFCS, p.replicates, p.mixSpeed,
                            p.mixTime);
}

int TTrovlaneWorklist::clogActionCode() const
{
    return clogAction == 1 || clogAction == 2 ? clogAction : 3;
}

int TTrovlaneWorklist::clogThresholdValue(float& threshold) const
{
    threshold = float(clogThreshold);
    return 0;
}

// Written to a temporary file that replaces the old one only when complete.
int TTrovlaneWorklist::writeXml(const QString& path)
{
    if (!mTray)
        return -1;
    if (limitConcentration < 50 || limitConcentration > 9999)
        limitConcentration = 500;

    QByteArray text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(1);

    xml.writeStartElement(QStringLiteral("TrovlaneInfo"));
    xml.writeAttribute(QStringLiteral("docVersion"), QString::number(docVersion));

    xml.writeStartElement(QStringLiteral("WorkList"));
    xml.writeAttribute(QStringLiteral("assayType"), assayType);
    xml.writeAttribute(QStringLiteral("acquisitionOrder"),
                       acquisitionOrder == 1 ? QStringLiteral("Column") : QStringLiteral("Row"));
    xml.writeAttribute(QStringLiteral("doMixing"), flag(doMixing));
    xml.writeAttribute(QStringLiteral("washCapillaryState"), flag(washCapillaryState));
    xml.writeAttribute(QStringLiteral("washMixerState"), flag(washMixerState));
    if (!mixPerWell)
    {
        // Within the bounds the reader takes: a time it refuses would make the whole file unreadable.
        xml.writeAttribute(QStringLiteral("mixerTime"), QString::number(qBound(0, mixerTime, 9) + 1));
        xml.writeAttribute(QStringLiteral("mixerSpeed"), QString::number(2500 + 500 * qBound(0, mixerSpeed, 5)));
    }
    xml.writeAttribute(QStringLiteral("mixPerWell"), flag(mixPerWell));
    xml.writeAttribute(QStringLiteral("quickCleanFrequency"), QString::number(quickCleanFrequency));
    xml.writeAttribute(QStringLiteral("limitConcentration"), QString::number(limitConcentration));
    xml.writeAttribute(QStringLiteral("cleanType"),
                       cleanType == 2 ? QStringLiteral("QuickClean") : QStringLiteral("CleanAndRinse"));
    xml.writeAttribute(QStringLiteral("parkCapillary"), flag(parkCapillary));
    xml.writeAttribute(QStringLiteral("parkingTube"), QString::number(parkingTube < 1 ? 0 : parkingTube));

    xml.writeStartElement(QStringLiteral("Tray"));
    xml.writeAttribute(QStringLiteral("maxRow"), QString::number(mTray->rows));
    xml.writeAttribute(QStringLiteral("maxCol"), QString::number(mTray->columns));
    xml.writeAttribute(QStringLiteral("maxTube"), QString::number(mTray->tubeCount));
    const auto writePosition = [&](const TSampleContainer& position, int row, int column)
    {
        if (!position.acquire)
            return;
        xml.writeStartElement(QStringLiteral("Well"));
        xml.writeAttribute(QStringLiteral("sampleID"), position.sampleID);
        xml.writeAttribute(QStringLiteral("row"), QString::number(row));
        xml.writeAttribute(QStringLiteral("col"), QString::number(column));
        xml.writeAttribute(QStringLiteral("eventsToAcquire"), QString::number(position.eventsToAcquire));
        xml.writeAttribute(QStringLiteral("autoSaveFCS"), flag(position.autoSaveFCS));
        xml.writeAttribute(QStringLiteral("replicate"), QString::number(position.replicates));
        xml.writeAttribute(QStringLiteral("timeToAcquire"), QString::number(position.timeToAcquire));
        xml.writeAttribute(QStringLiteral("originalVolume"),
                           QString::number(position.originalVolume, 'g', 6));
        xml.writeAttribute(QStringLiteral("dilutionFactor"),
                           QString::number(position.dilutionFactor, 'g', 6));
        if (mixPerWell)
        {
            xml.writeAttribute(QStringLiteral("mixSpeed"), speedName(position.mixSpeed));
            xml.writeAttribute(QStringLiteral("mixTime"), QString::number(position.mixTime + 1));
        }
        xml.writeEndElement();
    };
    for (int tube = 0; tube < qMin(10, int(mTray->tubes.size())); ++tube)
        writePosition(mTray->tubes[std::size_t(tube)], -1, tube);
    for (int row = 0; row < mTray->rows && !mTray->wells.empty(); ++row)
        for (int column = 0; column < mTray->columns; ++column)
            writePosition(mTray->wells[std::size_t(row * mTray->columns + column)], row, column);
    xml.writeEndElement(); // Tray
    xml.writeEndElement(); // WorkList

    if (zarvoLinkEnabled)
    {
        xml.writeStartElement(QStringLiteral("ZarvoLink"));
        xml.writeAttribute(QStringLiteral("settingsFile"), settingsFile);
        xml.writeAttribute(QStringLiteral("clogThreshold"), QString::number(clogThreshold, 'g', 6));
        xml.writeAttribute(QStringLiteral("clogAction"), QString::number(clogAction));
        xml.writeAttribute(QStringLiteral("adjustSettingWell"), adjustSettingWell);
        xml.writeAttribute(QStringLiteral("backflushWell"), backflushWell);
        xml.writeAttribute(QStringLiteral("quickCleanWell"), quickCleanWell);
        xml.writeAttribute(QStringLiteral("washingTube"), QString::number(washingTube));
        xml.writeAttribute(QStringLiteral("cleanAndShutdown"), flag(cleanAndShutdown));
        xml.writeAttribute(QStringLiteral("cleanShutDownParking"),
                           QString::number(cleanShutDownParking >= 5 ? cleanShutDownParking : 0));
        xml.writeEndElement();
    }
    xml.writeEndElement(); // TrovlaneInfo

    QSaveFile file(path);
    const QByteArray contents = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + text.trimmed() + '\n';
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text) || file.write(contents) != contents.size() ||
        !ZarvoSystem::CommitWhole(file))
    {
        errorText = QStringLiteral("Could not write xml.");
        return -1;
    }
    return 0;
}

int TTrovlaneWorklist::readXmlInto(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
    {
        errorText = QStringLiteral("Could not open file.");
        return -1;
    }
    TXmlNode root;
    // Only plain files of a sane size: a pipe or device could deliver text without end.
    if (file.isSequential() || file.size() > kMaxFileSize || !parseFile(file, root))
    {
        errorText = kFormatError;
        return -1;
    }

    parkCapillary = false;
    if (!root.attributes.isEmpty() && named(root.attributes.first(), "docVersion"))
    {
        bool ok = false;
        const int version = root.attributes.first().value().toInt(&ok);
        if (ok)
            docVersion = version;
    }
    if (root.children.empty())
    {
        errorText = kFormatError;
        return -1;
    }

    const TXmlNode& worklist = root.children.front();
    parkCapillary = false;
    const auto applyCleanRule = [this]
    {
        if (cleanType == 1 && quickCleanFrequency == 12)
            quickCleanFrequency = 24;
    };
    for (const QXmlStreamAttribute& attribute : worklist.attributes)
    {
        const QStringView value = attribute.value();
        if (named(attribute, "assayType"))
            assayType = value.compare(u"Plenwick", Qt::CaseInsensitive) == 0 ? QStringLiteral("Quorla")
                                                                             : value.toString();
        else if (named(attribute, "acquisitionOrder"))
            acquisitionOrder = value.contains(u"column", Qt::CaseInsensitive) ? 1 : 0;
        else if (named(attribute, "washCapillaryState"))
            washCapillaryState = isTrue(value);
        else if (named(attribute, "washMixerState"))
            washMixerState = isTrue(value);
        else if (named(attribute, "doMixing"))
            doMixing = isTrue(value);
        else if (named(attribute, "mixPerWell"))
            mixPerWell = isTrue(value);
        else if (named(attribute, "parkCapillary"))
            parkCapillary = isTrue(value);
        else if (named(attribute, "mixerTime"))
        {
            const int seconds = intIn(value, 1, 10, 0);
            if (seconds == 0)
            {
                errorText = kFormatError;
                return -1;
            }
            mixerTime = seconds - 1;
        }
        else if (named(attribute, "mixerSpeed"))
        {
            // 2500 to 5000 rpm in steps of 500; another speed keeps the one the worklist has.
            const int rpm = intIn(value, 2500, 5000, 0);
            if (rpm != 0 && rpm % 500 == 0)
                mixerSpeed = (rpm - 2500) / 500;
        }
        else if (named(attribute, "mixSpeed"))
        {
            errorText = kFormatError;
            return -1;
        }
        else if (named(attribute, "docVersion"))
        {
            bool ok = false;
            const int version = value.toInt(&ok);
            if (ok)
                docVersion = version;
        }
        else if (named(attribute, "quickCleanFrequency"))
        {
            bool ok = false;
            const int frequency = value.toInt(&ok);
            quickCleanFrequency = ok ? frequency : 96;
        }
        else if (named(attribute, "cleanType"))
        {
            cleanType = value.contains(u"Quick") ? 2 : 1;
            applyCleanRule();
        }
        else if (named(attribute, "limitConcentration"))
        {
            // The editor's bounds: a limit outside them, or no number, is the default.
            limitConcentration = short(intIn(value, 50, 9999, 500));
        }
        else if (named(attribute, "parkingTube"))
        {
            const int tube = intIn(value, 1, 9, 0);
            if (tube != 0)
                parkingTube = short(tube);
        }
    }
    applyCleanRule();

    // The plate the file names: 16 x 24 for a 384-well plate, else 8 x 12.
    int tubes = 16;
    int rows = 8;
    int columns = 12;
    const TXmlNode* trayNode = worklist.children.empty() ? nullptr : &worklist.children.front();
    if (trayNode)
        for (const QXmlStreamAttribute& attribute : trayNode->attributes)
        {
            if (named(attribute, "maxTube"))
                tubes = intIn(attribute.value(), 0, 16, 16);
            else if (named(attribute, "maxRow"))
                rows = intIn(attribute.value(), 0, 1000, 8);
            else if (named(attribute, "maxCol"))
                columns = intIn(attribute.value(), 0, 1000, 12);
        }
    newTray(rows == 16 && columns == 24 ? 1 : 0, tubes);

    if (trayNode)
        for (const TXmlNode& position : trayNode->children)
            readPosition(position.attributes);

    const TXmlNode* link = root.children.size() > 1 ? &root.children[1] : nullptr;
    if (link && !link->attributes.isEmpty())
    {
        washingTube = 0;
        zarvoLinkEnabled = true;
        clogAction = -1;
        cleanShutDownParking = 0;
        for (const QXmlStreamAttribute& attribute : link->attributes)
        {
            const QStringView value = attribute.value();
            if (named(attribute, "settingsFile"))
                settingsFile = value.toString();
            else if (named(attribute, "adjustSettingWell"))
                adjustSettingWell = value.toString();
            else if (named(attribute, "backflushWell"))
                backflushWell = value.toString();
            else if (named(attribute, "quickCleanWell"))
                quickCleanWell = value.toString();
            else if (named(attribute, "clogThreshold"))
            {
                bool ok = false;
                const float threshold = value.toFloat(&ok);
                clogThreshold = ok && std::isfinite(threshold) ? threshold : 0.0;
            }
            else if (named(attribute, "clogAction"))
            {
                bool ok = false;
                const int action = value.toInt(&ok);
                clogAction = ok ? action : 0;
            }
            else if (named(attribute, "cleanAndShutdown"))
                cleanAndShutdown = isTrue(value);
            else if (named(attribute, "cleanShutDownParking"))
            {
                const int tube = intIn(value, 5, 9, 0);
                if (tube != 0)
                    cleanShutDownParking = tube;
            }
            else if (named(attribute, "washingTube"))
            {
                bool ok = false;
                const short tube = value.toShort(&ok);
                washingTube = ok ? tube : 0;
            }
        }
    }
    else
    {
        zarvoLinkEnabled = false;
    }
    return 0;
}

// A position element: its "row" (absent: a tube) and "col" address the position, which is then selected and
// takes the settings the element gives within their bounds. A row or column that is no number addresses
// nothing, so that a damaged element cannot select well A01 or tube 1 instead.
void TTrovlaneWorklist::readPosition(const QXmlStreamAttributes& attributes)
{
    int row = -1;
    int column = 0;
    bool rowOk = true;
    bool columnOk = true;
    for (const QXmlStreamAttribute& attribute : attributes)
    {
        if (named(attribute, "row"))
            row = attribute.value().toInt(&rowOk);
        else if (named(attribute, "col"))
            column = attribute.value().toInt(&columnOk);
    }
    TSampleContainer* position = rowOk && columnOk ? sample(row, column) : nullptr;
    // A tube the editor cannot mark is skipped like a position the tray does not have.
    if (!position || (row < 0 && !isSelectableTube(column + 1)))
        return;
    position->acquire = true;
    for (const QXmlStreamAttribute& attribute : attributes)
    {
        const QStringView value = attribute.value();
        if (named(attribute, "eventsToAcquire"))
            position->eventsToAcquire = intIn(value, 100, 200000, 5000);
        else if (named(attribute, "timeToAcquire"))
            position->timeToAcquire = intIn(value, 1, 600, 600);
        else if (named(attribute, "sampleID"))
            position->sampleID = value.toString();
        else if (named(attribute, "autoSaveFCS"))
            position->autoSaveFCS = isTrue(value);
        else if (named(attribute, "replicate"))
            position->replicates = intIn(value, 1, row < 0 ? 15 : 8, 1);
        else if (named(attribute, "dilutionFactor"))
            position->dilutionFactor = float(numberIn(value, 0.0099, 100000.0, 1.0));
        else if (named(attribute, "originalVolume"))
            position->originalVolume = float(numberIn(value, 0.1, 10000000.0, 10.0));
        else if (named(attribute, "mixTime") && mixPerWell)
            position->mixTime = intIn(value, 1, 10, 3) - 1;
        else if (named(attribute, "mixSpeed"))
            position->mixSpeed = value.compare(u"low", Qt::CaseInsensitive) == 0      ? 0
                                 : value.compare(u"medium", Qt::CaseInsensitive) == 0 ? 1
                                                                                      : 2;
    }
}
