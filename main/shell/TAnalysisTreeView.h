// The method list: the workspace's analysis methods with their statistic, gates and regions, and the method
// commands (new, open, save, duplicate, delete) over ".zpk" method documents.
#pragma once

#include "kit/TObjectTreeView.h"

class QAction;
class QFrame;
class QSettings;
class TAnalysisMethod;
class TAnalysisTreeModel;

// The method counterpart of TGroupTreeView: commands arrive as actions and slots, and news about
// the current method leaves as signals. Other parts can listen to this one view rather than to
// each method object.
class TAnalysisTreeView : public TObjectTreeView
{
    Q_OBJECT

public:
    explicit TAnalysisTreeView(QWidget* parent = nullptr);

    // Qt's general entry point, which takes any item model; setAnalysisModel() is the typed one
    // that TAssayManager::createViews() calls.
    void setModel(QAbstractItemModel* model) override;
    virtual void setAnalysisModel(TAnalysisTreeModel* model);
    TAnalysisTreeModel* analysisModel() const { return mAnalysisModel; }
    QFrame* createToolPanel(QWidget* content, QWidget* parent);
    QString lastMethodDir() const { return mLastMethodDir; }

    QAction* newAction() const { return mNewAction; }
    QAction* openAction() const { return mOpenAction; }
    QAction* saveAction() const { return mSaveAction; }
    QAction* duplicateAction() const { return mDuplicateAction; }
    QAction* deleteAction() const { return mDeleteAction; }

signals:
    // The new method comes first and the old one second. Both have the same type, so the compiler
    // will not notice a listener that swaps them.
    void signalAnalysisMethodChanged(TAnalysisMethod* newMethod, TAnalysisMethod* oldMethod);
    void signalPreparingToSave();
    void signalGateManagerChanged();
    void signalGateChanged();
    void signalGateChanging();
    void signalNameChanged();
    void signalDefinitionChanged();
    void signalColorChanged();
    void signalParametersChanged();

public slots:
    // The default argument lets the slot serve both QAction::triggered(bool) and a plain call from
    // code.
    void slotNewAnalysis(bool checked = false);
    void slotOpenAnalysis(bool checked = false);
    // False when nothing was saved; a failed write keeps the old file and tells the user.
    bool slotSaveAnalysis(bool checked = false);
    void slotDuplicateAnalysis(bool checked = false);
    void slotDeleteAnalysis(bool checked = false);
    // This slot and the six after it only re-emit the signal of the matching name. They keep no
    // state, so two calls give two signals.
    void slotGateManagerChanged() { emit signalGateManagerChanged(); }
    void slotGateChanged() { emit signalGateChanged(); }
    void slotGateChanging() { emit signalGateChanging(); }
    void slotNameChanged() { emit signalNameChanged(); }
    void slotDefinitionChanged() { emit signalDefinitionChanged(); }
    void slotColorChanged() { emit signalColorChanged(); }
    void slotParametersChanged() { emit signalParametersChanged(); }
    virtual void slotReadUserSettings(QSettings* settings);
    virtual void slotWriteUserSettings(QSettings* settings);

protected:
    // Qt passes only the change here: cells that were selected before and still are appear in
    // neither argument.
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void dragEnterEvent(QDragEnterEvent* event) override;

private:
    void showMethod(TAnalysisMethod* method);

    TAnalysisTreeModel* mAnalysisModel = nullptr;
    QString mLastMethodDir;
    QAction* mNewAction = nullptr;
    QAction* mOpenAction = nullptr;
    QAction* mSaveAction = nullptr;
    QAction* mDuplicateAction = nullptr;
    QAction* mDeleteAction = nullptr;
};
