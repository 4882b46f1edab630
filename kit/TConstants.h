// Names and numbers shared across the main program; the values must not differ between their users.
#pragma once

#include <QPointF>
#include <QString>
#include <QStringList>

namespace TConstants
{
// Object names by which the plots find their tool buttons.
inline constexpr const char* kBtnUndock = "btnUndock";
// A lookup by object name compares the whole text, case included, so a button has to be given its
// name from the same constant that is used to find it.
inline constexpr const char* kBtnZoomIn = "btnZoomIn";
inline constexpr const char* kBtnPlotType = "btnPlotType";
inline constexpr const char* kBtnPlotGate = "btnPlotGate";
inline constexpr const char* kBtnNewRegion = "btnNewRegion";
inline constexpr const char* kBtnNewStat = "btnNewStat";
inline constexpr const char* kBtnOverlay = "btnOverlay";

// Plot type names and plot settings keys.
inline constexpr const char* k3DPlot = "3DPlot";
// The names follow no common pattern of capitals (3DPlot, contourPlot, IC50Plot), so one cannot be
// formed from another by rule.
inline constexpr const char* kContourPlot = "contourPlot";
inline constexpr const char* kDotPlot = "dotPlot";
inline constexpr const char* kHeatPlot = "heatPlot";
inline constexpr const char* kHistPlot = "histPlot";
inline constexpr const char* kIC50Plot = "IC50Plot";
// A settings key is the plot type's name, a dot and the setting. The type's name is written out
// again here, so a change to kContourPlot does not carry over to these keys.
inline constexpr const char* kContourPlotSmoothing = "contourPlot.smoothing";
inline constexpr const char* kContourPlotNumLevels = "contourPlot.numLevels";
inline constexpr const char* kDotPlotDotPercent = "dotPlot.dotPercent";
// Separate from the contour plot's smoothing key, so the two plot types can hold different values.
inline constexpr const char* kHistPlotSmoothing = "histPlot.smoothing";

// Role names.
inline constexpr const char* kRoleUnauthorized = "Unauthorized";
// The texts carry no rank: sorted, Administrator comes before Operator and Unauthorized comes
// last, so they must not be compared to find the higher role.
inline constexpr const char* kRoleOperator = "Operator";
inline constexpr const char* kRoleSupervisor = "Supervisor";
inline constexpr const char* kRoleAdministrator = "Administrator";

// Access-right keys.
inline constexpr const char* kDisableAppendToFiles = "Disable_Append_to_Files";
// The Disable keys are worded as prohibitions and the Require and Include keys as demands, so a
// test written for one group reads backwards for the other.
inline constexpr const char* kDisableOverwriteFiles = "Disable_Overwrite_Files";
inline constexpr const char* kRequireMerivoltaFields = "Require_Merivolta_Fields";
// The key cannot be worked out from the constant's name: "non-blank" is in small letters with a
// hyphen. The next two keys have small letters and a joined "ReviewedBy" in the same way.
inline constexpr const char* kRequireNonBlankFerrowinFields = "Require_non-blank_Ferrowin_Fields";
inline constexpr const char* kIncludeFullUserNameOnPrintouts = "Include_Full_User_Name_on_printouts";
inline constexpr const char* kIncludeReviewedByFieldOnPrintouts = "Include_ReviewedBy_field_on_printouts";
// Regions, gates, statistics and expressions each have three keys, for creation, deletion and
// modification, so one action can be withheld without the others. A new kind of object would need
// all three.
inline constexpr const char* kDisableRegionCreation = "Disable_Region_Creation";
inline constexpr const char* kDisableRegionDeletion = "Disable_Region_Deletion";
inline constexpr const char* kDisableRegionModification = "Disable_Region_Modification";
inline constexpr const char* kDisableGateCreation = "Disable_Gate_Creation";
inline constexpr const char* kDisableGateDeletion = "Disable_Gate_Deletion";
inline constexpr const char* kDisableGateModification = "Disable_Gate_Modification";
inline constexpr const char* kDisableStatCreation = "Disable_Stat_Creation";
inline constexpr const char* kDisableStatDeletion = "Disable_Stat_Deletion";
inline constexpr const char* kDisableStatModification = "Disable_Stat_Modification";
inline constexpr const char* kDisableExpressionCreation = "Disable_Expression_Creation";
inline constexpr const char* kDisableExpressionDeletion = "Disable_Expression_Deletion";
inline constexpr const char* kDisableExpressionModification = "Disable_Expression_Modification";
inline constexpr const char* kDisablePlotTypeChange = "Disable_Plot_Type_Change";
inline constexpr const char* kDisablePlotCornerLabelsChange = "Disable_Plot_Corner_Labels_Change";
inline constexpr const char* kDisableMiscControlsAreaWidthChange = "Disable_Misc_Controls_Area_Width_Change";
inline constexpr const char* kDisableMiscControlsAreaModeChange = "Disable_Misc_Controls_Area_Mode_Change";
inline constexpr const char* kDisableMiscControlsFlowRateChange = "Disable_Misc_Controls_Flow_Rate_Change";
// Shortened to "Comp" here but written out as "Compensation" in the acquisition key below; a text
// search for one does not find the other.
inline constexpr const char* kDisableCompControlsChange = "Disable_Comp_Controls_Change";
inline constexpr const char* kDisableGainControlsLevelChange = "Disable_Gain_Controls_Level_Change";
inline constexpr const char* kDisableGainControlsThresholdChange = "Disable_Gain_Controls_Threshold_Change";
inline constexpr const char* kDisableGainControlsDecadeChange = "Disable_Gain_Controls_Decade_Change";
inline constexpr const char* kDisableGainControlsLaserChange = "Disable_Gain_Controls_Laser_Change";
inline constexpr const char* kDisableMethodChange = "Disable_Method_Change";
// Template, settings and compensation have an override key each, and none of them implies the
// others.
inline constexpr const char* kDisableAcquisitionTemplateOverride = "Disable_Acquisition_Template_Override";
inline constexpr const char* kDisableAcquisitionSettingsOverride = "Disable_Acquisition_Settings_Override";
inline constexpr const char* kDisableAcquisitionCompensationOverride = "Disable_Acquisition_Compensation_Override";

// Element names of analysis methods in XML: the one written, and an older one also read.
inline constexpr const char* kQuorlaMethodElement = "ZarvoQuorlaMethod";
// Needed for reading only; without it, methods stored under the older element name would no longer
// be recognised.
inline constexpr const char* kPlenwickMethodElement = "ZarvoPlenwickMethod";

// Statistic kinds: display names and keys, index for index.
inline constexpr int kStatKindCount = 10;
// A name does not lead back to one kind: "Mean" stands at 4 and 5 and "Mean Ratio" at 6 and 7.
// Identify a kind by its index or key and use the name for display. An entry too many does not
// compile, but one too few leaves a null pointer at the end.
inline constexpr const char* kStatKindNames[kStatKindCount] = {
    "None", "Percent", "Count", "Concentration", "Mean", "Mean", "Mean Ratio", "Mean Ratio", "Median", "Mode"};
// Each key occurs once, so a key gives exactly one index: kGeometricMean is 5, whose display name
// is "Mean". A new kind needs a higher count and an entry at the same index in both arrays; put in
// the middle, it shifts the index of every later kind.
inline constexpr const char* kStatKindKeys[kStatKindCount] = {
    "kNone", "kPercent", "kCount", "kConcentration", "kArithmeticMean", "kGeometricMean",
    "kArithmeticMeanRatio", "kGeometricMeanRatio", "kMedian", "kMode"};
// Offered for new statistics, in this order.
inline constexpr int kNewStatNameCount = 7;
// Not to be indexed by statistic kind: "Count" is 1 here but 2 among the kinds, and "% CV" and
// "Custom Expression" are not among the kinds' names.
inline constexpr const char* kNewStatNames[kNewStatNameCount] = {
    "Percent", "Count", "Mean", "Median", "Concentration", "% CV", "Custom Expression"};

// Quadrant statistics (translated under the statistics template's context).
inline constexpr const char* kQuadrantContext = "TStatTemplate";
// The order is row by row from the upper left, so the index is 2 * row + column: lower row, left
// column gives 2, ".LL".
inline constexpr const char* kQuadrantSuffixes[4] = {".UL", ".UR", ".LL", ".LR"};
// Runs in the order of the suffixes, which lets one index serve both: 3 is ".LR" and "Lower
// Right". Reorder the two arrays together.
inline constexpr const char* kQuadrantNames[4] = {"Upper Left", "Upper Right", "Lower Left", "Lower Right"};
inline constexpr const char* kQuadrantJoin = ", ";

// Print header and footer fields (translated).
inline constexpr const char* kPrintShortDate = "{PRINT SHORT DATE}";
// With its braces this text does not occur inside the short date's field, so the two can be
// replaced in either order.
inline constexpr const char* kPrintDate = "{PRINT DATE}";
inline constexpr const char* kPrintTime = "{PRINT TIME}";
inline constexpr const char* kPrintPageNumber = "{#}";

// Text fields of plot corner labels, expressions and report templates.
inline constexpr const char* kFieldKeyword = "{KEYWORD:%1}";
// A fixed text, unlike the keyword field above, whose %1 has to be filled first: QString::arg with
// "ABC" makes it {KEYWORD:ABC}.
inline constexpr const char* kFieldOriginalVolume = "{ORIGINAL VOLUME}";
inline constexpr const char* kFieldDilution = "{DILUTION}";

// Report-template fields (translated).
inline constexpr const char* kFieldTemplateName = "{TEMPLATE NAME}";
inline constexpr const char* kFieldTemplateVersion = "{TEMPLATE VERSION}";
inline constexpr const char* kFieldPairedAppName = "{PAIRED APP NAME}";
inline constexpr const char* kFieldPairedAppVersion = "{PAIRED APP VERSION}";
inline constexpr const char* kFieldSupportedDecades = " SUPPORTED DECADES ";
inline constexpr const char* kFieldFileName = "{FILE NAME}";
inline constexpr const char* kFieldFilePath = "{FILE PATH}";
inline constexpr const char* kFieldWell = "{WELL}";
inline constexpr const char* kFieldSample = "{SAMPLE}";
// The opening brace keeps this from matching inside {PRINT DATE}, and {TIME} from matching inside
// {PRINT TIME}, so a replacement must search for the braces too.
inline constexpr const char* kFieldDate = "{DATE}";
inline constexpr const char* kFieldTime = "{TIME}";
inline constexpr const char* kFieldOperator = "{OPERATOR}";
inline constexpr const char* kFieldInstrumentModel = "{INSTRUMENT MODEL}";
inline constexpr const char* kFieldInstrumentSerialNumber = "{INSTRUMENT SERIAL NUMBER}";

// Report-template item property keys (translated, except the quadrant labels).
inline constexpr const char* kItemType = "ItemType";
// Since the keys are translated, whoever reads a property has to translate its key just as the
// writer did; the bare English text misses a key stored in another language.
inline constexpr const char* kAnchorLeft = "AnchorLeft";
inline constexpr const char* kAnchorTop = "AnchorTop";
inline constexpr const char* kAnchorRight = "AnchorRight";
inline constexpr const char* kAnchorBottom = "AnchorBottom";
inline constexpr const char* kResizableHorizontally = "ResizableHorizontally";
inline constexpr const char* kResizableVertically = "ResizableVertically";
inline constexpr const char* kOriginalX = "OriginalX";
inline constexpr const char* kOriginalY = "OriginalY";
inline constexpr const char* kOriginalWidth = "OriginalWidth";
inline constexpr const char* kOriginalHeight = "OriginalHeight";
inline constexpr const char* kFixedAspectRatio = "FixedAspectRatio";
inline constexpr const char* kFixedAspectRatioAlignment = "FixedAspectRatioAlignment";
inline constexpr const char* kFixedAspectRatioValue = "FixedAspectRatioValue";
inline constexpr const char* kItemLocked = "ItemLocked";
// Appended to the names of Boolean properties to form their keys (ResizeToFit.bool).
inline constexpr const char* kBoolSuffix = ".bool";
// Held without the suffix: the key is complete only once kBoolSuffix is appended, and a lookup by
// this text alone misses it.
inline constexpr const char* kResizeToFit = "ResizeToFit";
inline constexpr const char* kAxisLocked = "AxisLocked";
inline constexpr const char* kShowZoomTool = "ShowZoomTool";
// A key of its own beside ShowZoomTool; setting one leaves the other as it was.
inline constexpr const char* kShowPlotZoomTool = "ShowPlotZoomTool";
inline constexpr const char* kShowPlotTypeTool = "ShowPlotTypeTool";
inline constexpr const char* kShowNewRegionTool = "ShowNewRegionTool";
inline constexpr const char* kShowGateTool = "ShowGateTool";
inline constexpr const char* kShowStatTool = "ShowStatTool";
inline constexpr const char* kShowOverlayTool = "ShowOverlayTool";
inline constexpr const char* kStatsAsRows = "StatsAsRows";
inline constexpr const char* kShowRowHeader = "ShowRowHeader";
inline constexpr const char* kShowColumnHeader = "ShowColumnHeader";
// A fixed text and not a name taken from the class at run time, so it stays the same whichever
// class draws the item. Changing it would make items stored under the old text unknown.
inline constexpr const char* kItemTypeImage = "QImage";
inline constexpr const char* kImageData = "ImageData";
inline constexpr const char* kItemTypePlateTable = "PlateTable";
inline constexpr const char* kItemTypePlot = "Plot";
inline constexpr const char* kPlotName = "PlotName";
inline constexpr const char* kPlotSettings = "PlotSettings";
// The four labels are the untranslated exception and are used as they stand. They follow the order
// of kQuadrantSuffixes, but as separate constants they cannot be reached by index.
inline constexpr const char* kQuadLabelUL = "QuadLabelUL";
inline constexpr const char* kQuadLabelUR = "QuadLabelUR";
inline constexpr const char* kQuadLabelLL = "QuadLabelLL";
inline constexpr const char* kQuadLabelLR = "QuadLabelLR";
inline constexpr const char* kItemTypeTable = "QTable";
inline constexpr const char* kStatList = "StatList";
inline constexpr const char* kPropertyList = "PropertyList";
inline constexpr const char* kExtraStatCount = "ExtraStatCount";
inline constexpr const char* kExtraPropertyCount = "ExtraPropertyCount";
inline constexpr const char* kStatOrder = "StatOrder";
inline constexpr const char* kPropertyOrder = "PropertyOrder";
// A pattern, not a finished key: arg(2) makes it ExtraStatName_2, which gives each entry its own
// key.
inline constexpr const char* kExtraStatName = "ExtraStatName_%1";
inline constexpr const char* kExtraPropertyName = "ExtraPropertyName_%1";
inline constexpr const char* kCustomPropertyName = "CustomPropertyName_%1";
// The statistic goes in first and the property second: arg(3).arg(1) gives "Value-Stat_3", a line
// break and "Prop_1", and swapping them names another cell. The line break belongs to the key, so
// trimming or folding white space breaks the match.
inline constexpr const char* kCellValue = "Value-Stat_%1\nProp_%2";
inline constexpr const char* kColumnWidthsPercent = "ColumnWidthsPercent";
inline constexpr const char* kFontName = "FontName";
inline constexpr const char* kFontSize = "FontSize";
inline constexpr const char* kFontColor = "FontColor";
inline constexpr const char* kFontBold = "FontBold";
inline constexpr const char* kFontItalic = "FontItalic";
inline constexpr const char* kItemTypeTextEdit = "QTextEdit";
inline constexpr const char* kHtmlText = "HTMLText";

// Workspace XML names.
inline constexpr const char* kXmlTemplate = "Template";
// Compare whole element names: a test for this beginning would also accept the header and footer
// elements below. XML names are case-sensitive as well.
inline constexpr const char* kXmlPrintTemplate = "PrintTemplate";
inline constexpr const char* kXmlPrintTemplateHeader = "PrintTemplateHeader";
inline constexpr const char* kXmlPrintTemplateFooter = "PrintTemplateFooter";
inline constexpr const char* kXmlWorkspace = "Workspace";
inline constexpr const char* kXmlFormulas = "Formulas";
inline constexpr const char* kXmlItems = "Items";
inline constexpr const char* kXmlItem = "Item";
// The XML name of what appears in text as {TEMPLATE NAME}; the two spellings serve different
// places and cannot stand in for each other.
inline constexpr const char* kXmlTemplateName = "TemplateName";
inline constexpr const char* kXmlTemplateVersion = "TemplateVersion";
inline constexpr const char* kXmlPairedAppName = "PairedAppName";
inline constexpr const char* kXmlPairedAppVersion = "PairedAppVersion";
inline constexpr const char* kXmlSupportedDecades = "SupportedDecades";
inline constexpr const char* kXmlOriginalFormWidth = "OriginalFormWidth";
inline constexpr const char* kXmlOriginalFormHeight = "OriginalFormHeight";
// Includes the dot, so it is appended directly: "report" becomes "report.WLXML". A case-sensitive
// comparison does not accept ".wlxml".
inline constexpr const char* kWorkspaceExtension = ".WLXML";
inline constexpr const char* kXmlPercent = "%";
inline constexpr const char* kXmlDot = ".";

// Settings-key templates of the geometry persisters.
inline constexpr const char* kSettingsPos = "%1Pos";
// The %1 takes the prefix that tells one window's settings from another's: "Main" gives
// "MainSize". Two windows with the same prefix would overwrite each other's values.
inline constexpr const char* kSettingsSize = "%1Size";
inline constexpr const char* kSettingsVisible = "%1Visible";
inline constexpr const char* kSettingsFloating = "%1ing";
inline constexpr const char* kSettingsOpacity = "%1Opacity";

// The row text of a tube position.
inline constexpr const char* kTube = "Tube";
// Joins the entries of a list stored in one text value (translated).
inline constexpr const char* kListSeparator = "||\n||";
// The widget style's state codes in its pixmap cache keys: disabled, normal, pressed.
inline constexpr const char* kStyleStateDisabled = "ds";
// The codes have to differ from one another: as parts of a cache key, two equal ones would fetch
// the picture drawn for the other state.
inline constexpr const char* kStyleStateNormal = "no";
inline constexpr const char* kStyleStatePressed = "dn";

// Numbers computed once.
extern const double kLog10Of2;
// Defined in the source file because std::sqrt and std::log10 are not portable in constant
// expressions. They may therefore be computed at program start, and the initialiser of a global in
// another source file must not rely on them.
extern const double kSqrt2Pi;
// Multiply degrees by this to get radians, so 90 gives about 1.5708; divide to go back.
extern const double kDegreesToRadians;
// About 1.34e154, the largest magnitude whose square still fits a double; squaring something
// clearly larger gives infinity.
extern const double kSqrtMaxDouble;
// Taken from the smallest positive normal double, not the most negative one, and about 1.49e-154.
// Squares of smaller magnitudes lose precision or become zero.
extern const double kSqrtMinDouble;
// Where a new region geometry starts.
inline constexpr QPointF kInitialRegionPoint{0.3, 0.05};

// The list separator after translation.
QString listSeparator();
} // namespace TConstants
