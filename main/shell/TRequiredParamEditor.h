// The "Required Parameters" dialog: ticks the parameters a run with the method needs from the instrument.
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QPushButton;
class QTextEdit;
class TAnalysisMethod;
class TRunItem;

class TRequiredParamEditor : public QDialog
{
    Q_OBJECT

public:
    explicit TRequiredParamEditor(QWidget* parent = nullptr);

    virtual QStringList requiredParameters() const;
    virtual void setParameters(const QStringList& names, const QStringList& labels, const QStringList& required);

    // What the main window's "Required Params" runs for the current run and its method: offers the run's
    // parameters except the log ones and stores the ticked names when accepted. False when nothing changed.
    static bool editRequiredParams(TRunItem* run, TAnalysisMethod* method, QWidget* parent);
    // Drops, from both lists at the same place, every name ending in "Log".
    static void removeLogParameters(QStringList& names, QStringList& labels);

private:
    QTextEdit* mTextEdit = nullptr;
    QListWidget* mListWidget = nullptr;
    QPushButton* mOkButton = nullptr;
    QPushButton* mCancelButton = nullptr;
};
