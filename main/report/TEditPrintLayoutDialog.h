// The print layout editor: a report workspace in which the analysis method's print body, header or footer
// layout is arranged, kept apart from the method's main layout; the body layout can be reset to a copy of
// the main layout.
#pragma once

#include <QDialog>
#include <QStringList>

class QPushButton;
class QSpacerItem;
class TAnalysisMethod;
class TAssayManager;
class TGroupItem;
class TTemplateWorkspaceForAnalyzedGroup;

class TEditPrintLayoutDialog : public QDialog
{
    Q_OBJECT
public:
    TEditPrintLayoutDialog(QWidget* parent, bool full, TAssayManager* assayManager, Qt::WindowFlags flags = {});
    ~TEditPrintLayoutDialog() override;

    void setLayoutList(const QStringList& layouts) { layoutList_ = layouts; }
    QStringList layoutList() const { return layoutList_; }
    void loadForGroupItem(TGroupItem* item);
    QString mainLayout() const { return mainLayout_; }

    // "SupportedFonts.txt" in the folder: one family a line, every line an entry; none without the file.
    static QStringList readSupportedFonts(const QString& folder);

    TTemplateWorkspaceForAnalyzedGroup* mWorkspace = nullptr;
    QPushButton* mResetButton = nullptr;
    QPushButton* okButton = nullptr;
    QPushButton* cancelButton = nullptr;

public slots:
    void slotHandleAccepted();
    void slotReset();
    void slotLoadLayoutSettings(TAnalysisMethod* method, QString& text);
    void slotSaveLayoutSettings(TAnalysisMethod* method, const QString& text);
    void slotFinishedLoadingTemplate();
    void slotEditModeSet(bool on);

private:
    QStringList layoutList_;
    QString mainLayout_;
};
