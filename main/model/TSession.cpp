#include "model/TSession.h"

#include "model/CZarvoEventTransform2.h"
#include "model/TRunItem.h"

namespace
{
const Qt::ItemFlags kSessionFlags = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;
}

TSession::TSession()
    : mUuid(QUuid::createUuid())
    , mCurrentDevice(&mFile)
{
    initSession();
}

TSession::~TSession()
{
    mFile.close();
}

void TSession::initSession()
{
    setFlags(kSessionFlags);
    setPixmap(0, QPixmap(QStringLiteral(":/Auvelle/lock_16x16.png")));
}

bool TSession::isContainer() const
{
    return true;
}

QIODevice* TSession::currentDevice() const
{
    return mCurrentDevice;
}

void TSession::deleteTransforms()
{
    for (CZarvoEventTransform2* transform : mTransforms)
        delete transform;
    mTransforms.clear();
}

CZarvoEventTransform2* TSession::findTransform(const QString& uuidText) const
{
    const QUuid wanted = QUuid::fromString(uuidText);
    for (CZarvoEventTransform2* transform : mTransforms)
    {
        if (transform && transform->uuid() == wanted)
            return transform;
    }
    return nullptr;
}

CZarvoEventTransform2* TSession::createTransform(const QString& name, const QString& uuidText)
{
    auto* transform = new CZarvoEventTransform2(this, name, uuidText);
    mTransforms.push_back(transform);
    return transform;
}

int TSession::openFcsFile(const QString& /*path*/)
{
    return 3;
}

int TSession::setCurrentAcquisition(const QString& /*path*/)
{
    return 0;
}

int TSession::appendCurrentAcquisition(QIODevice* device, qint64 /*offset*/, TAnalysedGroup* /*group*/)
{
    return device ? 3 : 2;
}

int TSession::assignRunsToWells(const QString& /*path*/, QList<QPair<qint64, QString>>& /*pairs*/)
{
    return -1;
}

int TSession::readDataSetText(QIODevice* /*device*/, qint64 /*offset*/, QByteArray& /*text*/, char& /*delimiter*/)
{
    return -1;
}
