// The 32 gate slots of an analysis method, the method's region manager, and the lookup table that turns
// an event's 24 region bits into its word of gate bits.
#pragma once

#include "kit/TXML.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class TAnalysisMethod;
class TGate;
class TGateParser;
class TRegion;
class TRegionManager;

class TGateManager : public QObject, public TXML
{
    Q_OBJECT
    Q_INTERFACES(TXML)

public:
    static constexpr int kGateCount = 32;
    static constexpr int kTableSize = 1 << 24;
    static constexpr quint32 kTableMask = 0xFFFFFFu;

    explicit TGateManager(QObject* parent = nullptr);
    ~TGateManager() override;

    // A copy of the named gates and the regions, without parent.
    virtual TGateManager* clone() const;
    // Asks the operator for a new gate's name, given the one proposed; empty when cancelled. The question
    // belongs to the window layer (plots/TGateNameQuestion asks until no gate or region bears the name).
    using NameQuestion = std::function<QString(const QString& proposed)>;
    // The gate of the base gate's events (all events without one) inside the region; null when refused or
    // when the name asked for (with askName) is cancelled.
    virtual TGate* newGate(TGate* base, TRegion* region, const QString& name, const NameQuestion& askName = {});
    // True when a gate or a region bears the name.
    bool nameTaken(const QString& name) const;
    virtual TGate* findGate(const QString& name) const;
    virtual int firstFreeIndex() const;
    // Puts the gate into the slot, deleting the one there; false for a null gate or a slot out of range.
    virtual bool setGate(TGate* gate, int index);
    virtual TGate* gate(int index) const;

    int gateCount() const { return mGates.isEmpty() ? 0 : kGateCount; }
    TRegionManager* regionManager() const { return mRegionManager; }
    void setRegionManager(TRegionManager* regionManager);
    // Word k holds the bits of the gates passed by the events whose region bits are k.
    const quint32* lookupTable() const { return mLookupTable; }
    quint32* lookupTable() { return mLookupTable; }
    // True while every word of the table is known to be 0; such a table is never written again with zeros.
    bool isLookupTableClear() const { return mTableClear; }
    void setLookupTableClear(bool clear) { mTableClear = clear; }
    void rebuildLookupTable();
    TGateParser* parser() const { return mParser; }
    // The live gate of this manager with the id; null for 0 or a gate gone.
    TGate* gateForId(quint64 id) const;
    void clearGates();
    void createDefaultGates();
    void connectGate(TGate* gate);
    TAnalysisMethod* analysisMethod() const;
    // Red, orange, green, cyan, blue, magenta, repeating.
    static QColor defaultColor(int index);

    void writeXML(QDomDocument& document, QDomNode parent, QVariant context) override;
    void readXML(QDomDocument& document, QDomElement element, QVariant context) override;
    void resolveXML(QDomDocument& document, QDomElement element, QVariant context) override;

signals:
    void signalGateManagerChanged();
    void signalGateChanged();
    void signalRegionChanged();
    void signalGateChanging();
    void signalNameChanged();
    void signalDefinitionChanged();
    void signalColorChanged();
    void signalParametersChanged();

public slots:
    void slotRegionManagerChanged();
    void slotGateChanged();
    void slotRegionChanged();
    void slotGateChanging();
    void slotNameChanged();
    void slotDefinitionChanged();
    void slotColorChanged();
    void slotParametersChanged();

private:
    struct Bare
    {
    };
    TGateManager(Bare, QObject* parent);
    void allocateTable();

    QVector<TGate*> mGates;
    TGateParser* mParser = nullptr;
    quint32* mLookupTable = nullptr;
    bool mTableClear = true;
    TRegionManager* mRegionManager = nullptr;
};
