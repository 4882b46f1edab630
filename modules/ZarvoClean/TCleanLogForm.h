// The cleaning program's log form: the framework's event-log viewer with the clean history of the
// cleaning engine as its second mode.
#pragma once

#include "dialogs/TAFCSLogForm.h"

class TCleanLogForm : public TAFCSLogForm
{
    Q_OBJECT
public:
    explicit TCleanLogForm(QWidget* parent = nullptr);

    // The engine's history file; empty when it names none.
    QString HistoryFileName() const override;
    int ExportHistory(const QString& path) override;
};
