// The "Plate View" item kind: lends the one plate heat map the main window owns to the report workspace,
// so at most one such item exists at a time.
#pragma once

#include "kit/TAspectRatioWidget.h"
#include "report/TTemplateWidgetCreator.h"

#include <QPointer>

class TWidgetCreatorPlateTable : public TWidgetCreatorAbstract
{
    Q_OBJECT
public:
    // The frame is the owner's plate frame holding its plate view.
    TWidgetCreatorPlateTable(QWidget* owner, const QString& displayName, TAspectRatioWidget* plateFrame = nullptr);

    void setPlateFrame(TAspectRatioWidget* frame) { mPlateFrame = frame; }

    QWidget* createWidget(const TPropertyMap& properties) override;
    void destroyItem(TTemplateLayoutItem* item) override;
    void applyItemProperties(TTemplateLayoutItem* item) override;
    void installItemEventFilters(TTemplateLayoutItem* item) override;
    void removeItemEventFilters(TTemplateLayoutItem* item) override;
    bool ownsItemWidgets() const override { return false; }

    bool isWidgetInUse() const { return mWidgetInUse; }

private:
    bool mWidgetInUse = false;
    QPointer<TAspectRatioWidget> mPlateFrame;
};
