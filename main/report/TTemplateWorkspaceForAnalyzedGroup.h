// The report workspace bound to one sample of an analysed group: fills the sample, keyword and statistic
// fields from it, refreshes its items once per pass of the event loop however often asked, keeps its
// layout in the group's analysis method and refuses edit mode while no such sample is bound.
#pragma once

#include "model/TGroupItem.h"
#include "plots/TPlotLabelWorkspace.h"
#include "report/TTemplateWorkspace.h"

#include <QPointer>

#include <memory>

class TAnalysisMethod;
class TStatItemModel;

class TTemplateWorkspaceForAnalyzedGroup : public TTemplateWorkspace, public TPlotReportWorkspace
{
    Q_OBJECT
    Q_INTERFACES(TPlotReportWorkspace)
public:
    explicit TTemplateWorkspaceForAnalyzedGroup(QWidget* parent = nullptr);
    ~TTemplateWorkspaceForAnalyzedGroup() override;

    void addWidgetCreator(TTemplateWidgetCreator* creator) override;
    void removeWidgetCreator(TTemplateWidgetCreator* creator) override;

    // fillTextFields extended by statistic references: "[[Count]]" of the bound well, "[[A1:Count]]" of A1.
    virtual QString fillTextFieldsWithStats(const QString& text);
    // The same with keyword values, sample IDs, file names and statistics HTML-escaped, for rich text.
    QString fillTextFieldsWithStatsEscaped(const QString& text);
    virtual void setPlotCornerLabels(const QString& plotName, const QStringList& labels);
    virtual QStringList plotCornerLabels(const QString& plotName);
    virtual QStringList plotNames() const;
    // The corner labels as the plots' label editor asks for them.
    TPlotLabelWorkspace* plotLabels() override;
    TTemplateWorkspaceForAnalyzedGroup* analysedGroupWorkspace() override { return this; }

    TGroupItem* baseGroupItem() const { return mBaseGroupItem.data(); }
    TAnalysisMethod* baseMethod() const;
    // The statistics table of the bound sample's analysed group; null without one.
    virtual TStatItemModel* statModel() const;

    // A statistic's value for a well; null when the table lacks it. Tests stand in for the table.
    virtual QVariant statValue(const QString& well, const QString& statName) const;
    // The bound sample's well name; null without a bound sample.
    virtual QString baseWell() const;

public slots:
    void setEditMode(bool on) override;
    virtual void slotItemPropertiesUpdated(TTemplateLayoutItem* item);
    virtual void slotSetBaseGroupItem(TGroupItem* newBaseItem, TGroupItem* oldBaseItem);
    virtual void slotApplyStats();
    virtual void slotApplyStatsHandler();
    // Every plot of the plot kind's items lays its axes out anew (the decade range changed).
    virtual void slotResetPlotAxisRanges();
    virtual void loadLayoutFromMethod();
    virtual void saveLayoutToMethod();

signals:
    void signalStatsNeedApplying();
    void signalBaseGroupItemUpdated(TGroupItem* item);
    // The host fills the text with the layout kept in the method.
    void signalLoadLayoutSettings(TAnalysisMethod* method, QString& text);
    void signalSaveLayoutSettings(TAnalysisMethod* method, QString text);

private:
    QString fillWithStats(const QString& text, bool escape);
    static bool counts(TGroupItem* item);
    void setSampleFields(TGroupItem* item);
    void clearSampleFields();

    QPointer<TGroupItem> mBaseGroupItem;
    QStringList mKeywordFieldNames;
    bool mStatsPending = false;
    std::unique_ptr<TPlotLabelWorkspace> mPlotLabels;
};
