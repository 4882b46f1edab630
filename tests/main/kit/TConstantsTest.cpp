// The shared constants, checked against the catalogue they were transcribed from.
#include "kit/TConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace TConstants;

TEST(Constants, Catalogue)
{
    const struct
    {
        const char* value;
        const char* expected;
    } table[] = {
        {kBtnUndock, "btnUndock"}, {kBtnZoomIn, "btnZoomIn"}, {kBtnPlotType, "btnPlotType"},
        {kBtnPlotGate, "btnPlotGate"}, {kBtnNewRegion, "btnNewRegion"}, {kBtnNewStat, "btnNewStat"},
        {kBtnOverlay, "btnOverlay"},
        {k3DPlot, "3DPlot"}, {kContourPlot, "contourPlot"}, {kDotPlot, "dotPlot"}, {kHeatPlot, "heatPlot"},
        {kHistPlot, "histPlot"}, {kIC50Plot, "IC50Plot"}, {kContourPlotSmoothing, "contourPlot.smoothing"},
        {kContourPlotNumLevels, "contourPlot.numLevels"}, {kDotPlotDotPercent, "dotPlot.dotPercent"},
        {kHistPlotSmoothing, "histPlot.smoothing"},
        {kRoleUnauthorized, "Unauthorized"}, {kRoleOperator, "Operator"}, {kRoleSupervisor, "Supervisor"},
        {kRoleAdministrator, "Administrator"},
        {kDisableAppendToFiles, "Disable_Append_to_Files"}, {kDisableOverwriteFiles, "Disable_Overwrite_Files"},
        {kRequireMerivoltaFields, "Require_Merivolta_Fields"},
        {kRequireNonBlankFerrowinFields, "Require_non-blank_Ferrowin_Fields"},
        {kIncludeFullUserNameOnPrintouts, "Include_Full_User_Name_on_printouts"},
        {kIncludeReviewedByFieldOnPrintouts, "Include_ReviewedBy_field_on_printouts"},
        {kDisableRegionCreation, "Disable_Region_Creation"}, {kDisableRegionDeletion, "Disable_Region_Deletion"},
        {kDisableRegionModification, "Disable_Region_Modification"},
        {kDisableGateCreation, "Disable_Gate_Creation"}, {kDisableGateDeletion, "Disable_Gate_Deletion"},
        {kDisableGateModification, "Disable_Gate_Modification"}, {kDisableStatCreation, "Disable_Stat_Creation"},
        {kDisableStatDeletion, "Disable_Stat_Deletion"}, {kDisableStatModification, "Disable_Stat_Modification"},
        {kDisableExpressionCreation, "Disable_Expression_Creation"},
        {kDisableExpressionDeletion, "Disable_Expression_Deletion"},
        {kDisableExpressionModification, "Disable_Expression_Modification"},
        {kDisablePlotTypeChange, "Disable_Plot_Type_Change"},
        {kDisablePlotCornerLabelsChange, "Disable_Plot_Corner_Labels_Change"},
        {kDisableMiscControlsAreaWidthChange, "Disable_Misc_Controls_Area_Width_Change"},
        {kDisableMiscControlsAreaModeChange, "Disable_Misc_Controls_Area_Mode_Change"},
        {kDisableMiscControlsFlowRateChange, "Disable_Misc_Controls_Flow_Rate_Change"},
        {kDisableCompControlsChange, "Disable_Comp_Controls_Change"},
        {kDisableGainControlsLevelChange, "Disable_Gain_Controls_Level_Change"},
        {kDisableGainControlsThresholdChange, "Disable_Gain_Controls_Threshold_Change"},
        {kDisableGainControlsDecadeChange, "Disable_Gain_Controls_Decade_Change"},
        {kDisableGainControlsLaserChange, "Disable_Gain_Controls_Laser_Change"},
        {kDisableMethodChange, "Disable_Method_Change"},
        {kDisableAcquisitionTemplateOverride, "Disable_Acquisition_Template_Override"},
        {kDisableAcquisitionSettingsOverride, "Disable_Acquisition_Settings_Override"},
        {kDisableAcquisitionCompensationOverride, "Disable_Acquisition_Compensation_Override"},
        {kQuorlaMethodElement, "ZarvoQuorlaMethod"}, {kPlenwickMethodElement, "ZarvoPlenwickMethod"},
        {kPrintShortDate, "{PRINT SHORT DATE}"}, {kPrintDate, "{PRINT DATE}"}, {kPrintTime, "{PRINT TIME}"},
        {kPrintPageNumber, "{#}"},
        {kFieldKeyword, "{KEYWORD:%1}"}, {kFieldOriginalVolume, "{ORIGINAL VOLUME}"},
        {kFieldDilution, "{DILUTION}"},
        {kFieldTemplateName, "{TEMPLATE NAME}"}, {kFieldTemplateVersion, "{TEMPLATE VERSION}"},
        {kFieldPairedAppName, "{PAIRED APP NAME}"}, {kFieldPairedAppVersion, "{PAIRED APP VERSION}"},
        {kFieldSupportedDecades, " SUPPORTED DECADES "}, {kFieldFileName, "{FILE NAME}"},
        {kFieldFilePath, "{FILE PATH}"}, {kFieldWell, "{WELL}"}, {kFieldSample, "{SAMPLE}"},
        {kFieldDate, "{DATE}"}, {kFieldTime, "{TIME}"}, {kFieldOperator, "{OPERATOR}"},
        {kFieldInstrumentModel, "{INSTRUMENT MODEL}"}, {kFieldInstrumentSerialNumber, "{INSTRUMENT SERIAL NUMBER}"},
        {kItemType, "ItemType"}, {kAnchorLeft, "AnchorLeft"}, {kAnchorTop, "AnchorTop"},
        {kAnchorRight, "AnchorRight"}, {kAnchorBottom, "AnchorBottom"},
        {kResizableHorizontally, "ResizableHorizontally"}, {kResizableVertically, "ResizableVertically"},
        {kOriginalX, "OriginalX"}, {kOriginalY, "OriginalY"}, {kOriginalWidth, "OriginalWidth"},
        {kOriginalHeight, "OriginalHeight"}, {kFixedAspectRatio, "FixedAspectRatio"},
        {kFixedAspectRatioAlignment, "FixedAspectRatioAlignment"},
        {kFixedAspectRatioValue, "FixedAspectRatioValue"}, {kItemLocked, "ItemLocked"},
        {kBoolSuffix, ".bool"}, {kResizeToFit, "ResizeToFit"}, {kAxisLocked, "AxisLocked"},
        {kShowZoomTool, "ShowZoomTool"}, {kShowPlotZoomTool, "ShowPlotZoomTool"},
        {kShowPlotTypeTool, "ShowPlotTypeTool"}, {kShowNewRegionTool, "ShowNewRegionTool"},
        {kShowGateTool, "ShowGateTool"}, {kShowStatTool, "ShowStatTool"}, {kShowOverlayTool, "ShowOverlayTool"},
        {kStatsAsRows, "StatsAsRows"}, {kShowRowHeader, "ShowRowHeader"}, {kShowColumnHeader, "ShowColumnHeader"},
        {kItemTypeImage, "QImage"}, {kImageData, "ImageData"}, {kItemTypePlateTable, "PlateTable"},
        {kItemTypePlot, "Plot"}, {kPlotName, "PlotName"}, {kPlotSettings, "PlotSettings"},
        {kQuadLabelUL, "QuadLabelUL"}, {kQuadLabelUR, "QuadLabelUR"}, {kQuadLabelLL, "QuadLabelLL"},
        {kQuadLabelLR, "QuadLabelLR"}, {kItemTypeTable, "QTable"}, {kStatList, "StatList"},
        {kPropertyList, "PropertyList"}, {kExtraStatCount, "ExtraStatCount"},
        {kExtraPropertyCount, "ExtraPropertyCount"}, {kStatOrder, "StatOrder"}, {kPropertyOrder, "PropertyOrder"},
        {kExtraStatName, "ExtraStatName_%1"}, {kExtraPropertyName, "ExtraPropertyName_%1"},
        {kCustomPropertyName, "CustomPropertyName_%1"}, {kCellValue, "Value-Stat_%1\nProp_%2"},
        {kColumnWidthsPercent, "ColumnWidthsPercent"}, {kFontName, "FontName"}, {kFontSize, "FontSize"},
        {kFontColor, "FontColor"}, {kFontBold, "FontBold"}, {kFontItalic, "FontItalic"},
        {kItemTypeTextEdit, "QTextEdit"}, {kHtmlText, "HTMLText"},
        {kXmlTemplate, "Template"}, {kXmlPrintTemplate, "PrintTemplate"},
        {kXmlPrintTemplateHeader, "PrintTemplateHeader"}, {kXmlPrintTemplateFooter, "PrintTemplateFooter"},
        {kXmlWorkspace, "Workspace"}, {kXmlFormulas, "Formulas"}, {kXmlItems, "Items"}, {kXmlItem, "Item"},
        {kXmlTemplateName, "TemplateName"}, {kXmlTemplateVersion, "TemplateVersion"},
        {kXmlPairedAppName, "PairedAppName"}, {kXmlPairedAppVersion, "PairedAppVersion"},
        {kXmlSupportedDecades, "SupportedDecades"}, {kXmlOriginalFormWidth, "OriginalFormWidth"},
        {kXmlOriginalFormHeight, "OriginalFormHeight"}, {kWorkspaceExtension, ".WLXML"}, {kXmlPercent, "%"},
        {kXmlDot, "."},
        {kSettingsPos, "%1Pos"}, {kSettingsSize, "%1Size"}, {kSettingsVisible, "%1Visible"},
        {kSettingsFloating, "%1ing"}, {kSettingsOpacity, "%1Opacity"},
        {kTube, "Tube"}, {kListSeparator, "||\n||"}, {kStyleStateDisabled, "ds"}, {kStyleStateNormal, "no"},
        {kStyleStatePressed, "dn"},
    };
    for (const auto& row : table)
        EXPECT_STREQ(row.value, row.expected);
}

TEST(Constants, StatisticKindsAndQuadrants)
{
    const struct
    {
        const char* name;
        const char* key;
    } kinds[kStatKindCount] = {
        {"None", "kNone"},          {"Percent", "kPercent"},
        {"Count", "kCount"},        {"Concentration", "kConcentration"},
        {"Mean", "kArithmeticMean"}, {"Mean", "kGeometricMean"},
        {"Mean Ratio", "kArithmeticMeanRatio"}, {"Mean Ratio", "kGeometricMeanRatio"},
        {"Median", "kMedian"},      {"Mode", "kMode"},
    };
    for (int i = 0; i < kStatKindCount; ++i)
    {
        EXPECT_STREQ(kStatKindNames[i], kinds[i].name) << i;
        EXPECT_STREQ(kStatKindKeys[i], kinds[i].key) << i;
    }
    const char* offered[] = {"Percent", "Count", "Mean", "Median", "Concentration", "% CV", "Custom Expression"};
    ASSERT_EQ(kNewStatNameCount, 7);
    for (int i = 0; i < kNewStatNameCount; ++i)
        EXPECT_STREQ(kNewStatNames[i], offered[i]) << i;
    const char* suffixes[] = {".UL", ".UR", ".LL", ".LR"};
    const char* names[] = {"Upper Left", "Upper Right", "Lower Left", "Lower Right"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_STREQ(kQuadrantSuffixes[i], suffixes[i]);
        EXPECT_STREQ(kQuadrantNames[i], names[i]);
    }
    EXPECT_STREQ(kQuadrantJoin, ", ");
    EXPECT_STREQ(kQuadrantContext, "TStatTemplate");
}

TEST(Constants, Numbers)
{
    EXPECT_NEAR(kLog10Of2, 0.30103, 1e-5);
    EXPECT_NEAR(kSqrt2Pi, 2.50663, 1e-5);
    EXPECT_DOUBLE_EQ(kDegreesToRadians * 180.0, M_PI);
    EXPECT_DOUBLE_EQ(kSqrtMaxDouble * kSqrtMaxDouble / std::numeric_limits<double>::max(), 1.0);
    EXPECT_GT(kSqrtMinDouble * kSqrtMinDouble, 0.0);
    EXPECT_EQ(kInitialRegionPoint, QPointF(0.3, 0.05));
    EXPECT_EQ(listSeparator(), QString("||\n||")); // no translator installed
}
