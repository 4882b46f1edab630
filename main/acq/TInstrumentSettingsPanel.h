// The floating panel "Instrument Settings": the instrument settings table of the analysed group current in
// the analysis tree; copies it, exports it as a CSV file with a short preamble and prints it.
#pragma once

#include "kit/TFloatingPanel.h"

#include <QPointer>

class QPrinter;
class QPushButton;
class TAnalysedGroup;
class TGroup;
class TGeometrySettingsPersisterList;
class TInstrumentSettingsTableView;

class TInstrumentSettingsPanel : public TFloatingPanel
{
    Q_OBJECT

public:
    explicit TInstrumentSettingsPanel(QWidget* mainWindow);

    // The main window keeps the panel's place, size and visibility under "TInstrumentSettingsPanel".
    void registerGeometry(TGeometrySettingsPersisterList& persisters);

    TInstrumentSettingsTableView* tableView() const { return mTableView; }
    TAnalysedGroup* currentGroup() const;
    QIcon createIcon(const QString& text) override;
    // The CSV file's bytes as the export writes them: Latin-1, every line ending CR LF.
    QByteArray csvBytes() const;

public slots:
    void slotShowSetup();
    // Connected to the analysis tree's current group.
    void slotCurrentGroupChanged(TGroup* newGroup);
    virtual void slotCopy();

protected slots:
    void slotExportCSV();
    void slotPrintStats();
    void slotPrintPreviewRequested(QPrinter* printer);

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    TInstrumentSettingsTableView* mTableView = nullptr;
    // Guarded: the print header and the preamble read it after the group may have gone.
    QPointer<TAnalysedGroup> mCurrentGroup;
    QPushButton* mExportButton = nullptr;
    QPushButton* mPrintButton = nullptr;
    QPointer<QWidget> mMainWindow;
};
