// The parameter names of the engine's data: each parameter's long or stain name edited beside its short
// name, written back as "name (short)".
#pragma once

#include "ZarvoCoreExports.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

class TAParamNamesDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int RowCount = 20;
    // The getter the library builds of the framework's generations export beside the common table.
    using GetParameterNameFn = int32_t (*)(ZarvoHandle engine, int32_t parameter, char* name, int32_t nameSize,
                                           char* shortName, int32_t shortSize);
    static GetParameterNameFn GetParameterName;

    explicit TAParamNamesDlg(QWidget* parent = nullptr);

    void SetAssayEngine(ZarvoHandle engine) { mEngine = engine; }
    // OK when the names were written, Cancel otherwise (through the dialog seam).
    int Execute();

    // The name without a trailing " (short)", trimmed; unchanged without that ending.
    static QString StripNameSuffix(const QString& name, const QString& shortName);

    virtual void FormShow();
    void OnLongNameChanged() { Changed = true; }
    void OnBtnUpdateClicked();
    void OnBtnCancelClicked();

    bool Changed = false;
    std::array<QLabel*, RowCount> LbParamNo{};
    std::array<QLabel*, RowCount> LbShortName{};
    std::array<QLineEdit*, RowCount> txtLongName{};
    QPushButton* BtOK = nullptr;
    QPushButton* BtCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override { OnBtnCancelClicked(); }

protected:
    ZarvoHandle mEngine = 0;
};
