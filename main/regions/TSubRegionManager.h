// The sub-regions of one run analysed with one method: one per region of the method, in creation order.
#pragma once

#include "kit/TXML.h"

#include <QObject>
#include <QString>
#include <QVector>

class TRegion;
class TRegionManager;
class TSubRegion;

class TSubRegionManager : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    explicit TSubRegionManager(QObject* parent = nullptr);
    ~TSubRegionManager() override;

    virtual TSubRegionManager* clone() const;

    // The "subRegionManager" element with one "subregion" element per sub-region.
    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    // The stored list document ("QuorlaSubRegionList"); a new document when none is given.
    QDomDocument writeDocument(QDomDocument document = QDomDocument());
    // The list as the run keeps it in "ZRV$SUBREGIONLIST".
    QString writeText();
    // Applies a stored list to the matching sub-regions; null (and a trace line) when the text is no list.
    TSubRegionManager* readFromText(const QString& text);

    TSubRegion* findSubRegion(const TRegion* region) const;
    TSubRegion* findSubRegionByName(const QString& name) const;
    int indexOf(const TRegion* region) const;
    // A global sub-region for each region of the manager, in slot order.
    void createFrom(const TRegionManager* regionManager);
    void appendFor(const TRegion* region);
    void removeFor(const TRegion* region);
    void clear();
    int count() const { return int(mSubRegions.size()); }
    TSubRegion* at(int index) const { return mSubRegions.value(index); }

private:
    QVector<TSubRegion*> mSubRegions;
};
