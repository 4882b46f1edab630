// The worklist report of the editor page: a title block with the worklist-wide options and one row per
// container to acquire (tubes first, then the wells by row), on the banded-report layer's page TrovlanePage.
#pragma once

#include "report/TQuickRep.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

class TPanelTrovlane;

class TFormTrovlanePrint
{
public:
    // The assay name, version and company line come from the program (the library's assay name, the
    // version block); a program without them prints them empty.
    explicit TFormTrovlanePrint(TPanelTrovlane& page);

    // Builds the report from the page's current state, then previews it or runs the print dialog and prints
    // when it is confirmed.
    void Print(bool preview);
    // The report of the page's current state, without showing or printing it.
    void BuildReport();
    // A program that fills the report its own way sets this once; BuildReport then calls it instead.
    static std::function<void(TFormTrovlanePrint&)>& ProgramFill();
    TPanelTrovlane& Page() const { return mPage; }

    QString AssayName;
    QString VersionText;
    QString CompanyName;

    TQuickRep TrovlanePage;
    TQRBand* PageHeaderBand1 = nullptr;
    TQRBand* TitleBand1 = nullptr;
    TQRBand* DetailBand1 = nullptr;
    TQRBand* QRChildBand1 = nullptr;
    TQRBand* QRChildBand2 = nullptr;
    TQRBand* QRChildBand3 = nullptr;
    TQRBand* PageFooterBand1 = nullptr;

    TQRLabel* AssayVersion = nullptr;
    TQRLabel* Worklistfilename1 = nullptr;
    TQRLabel* WOrder1 = nullptr;
    TQRLabel* QCFreq1 = nullptr;
    TQRLabel* WashCap1 = nullptr;
    TQRLabel* WashCapMix1 = nullptr;
    TQRLabel* MixTimeSpeed = nullptr;
    TQRLabel* LimitCaption = nullptr;
    TQRLabel* LimitHigh = nullptr;
    TQRLabel* Company = nullptr;
    // "Container " ... "Auto Save FCS 2.0", in the page's order.
    std::array<TQRLabel*, 10> Headings{};
    TQRShape* endline = nullptr;

    static constexpr int kMaxRows = 111;
    static constexpr double kFirstRow = 50;
    static constexpr double kRowHeight = 17;
    static constexpr double kChildFirstRow = 135;

    int RowCount() const { return mRowCount; }

private:
    struct TRow
    {
        TQRBand* band = nullptr;
        std::vector<TQRLabel*> labels;
        TQRShape* separator = nullptr;
    };
    void FreeRows();
    void AddRow(const QString& container, const class TWell& well);

    TPanelTrovlane& mPage;
    std::vector<TRow> mRows;
    int mRowCount = 0;
    double mPosition = kFirstRow;
    TQRBand* mBand = nullptr;
};
