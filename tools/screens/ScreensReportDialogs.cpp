// The report's template properties and table autofiller dialogs, and the expression dialog the Item
// Inspector opens for a text property.
#include "TScreenRegistry.h"

#include "stats/TNewExpressionDialog.h"
#include "report/TTemplatePropertiesDlg.h"
#include "report/TTemplateTextboxLayoutDialog.h"

#include <QCheckBox>
#include <QListWidget>

namespace
{
// Registers three dialogs under the area "report" through namespace-scope objects, whose
// constructors run during static initialisation. Each builder creates its dialog on the heap,
// fills it through setters and returns it without showing it. No builder keeps the pointer, so
// deleting the dialog is left to the receiver.
TScreenRegistry::Add properties("report", "template-properties",
                                []
                                {
                                    auto* dialog = new TTemplatePropertiesDlg;
                                    dialog->setTemplateName(QStringLiteral("Viability, 96 wells"));
                                    dialog->setTemplateVersion(QStringLiteral("2.1"));
                                    dialog->setPairedAppName(QStringLiteral("Quorla"));
                                    dialog->setPairedAppVersion(QStringLiteral("3.1"));
                                    dialog->setSupportedDecades({4});
                                    return dialog;
                                });

// Two statistics over two wells, for all wells with a header: a 3 x 3 table.
TScreenRegistry::Add autofiller("report", "table-autofiller",
                                []
                                {
                                    auto* dialog = new TTemplateTextboxLayoutDialog;
                                    // The lists are filled before the loops below tick their rows:
                                    // item() returns null for a row that does not exist, and the
                                    // result is used unchecked.
                                    dialog->setStatNames({QStringLiteral("Count"), QStringLiteral("Live %"),
                                                          QStringLiteral("MeanFSC"), QStringLiteral("CV")});
                                    dialog->setWellLocations({QStringLiteral("A01"), QStringLiteral("A02"),
                                                              QStringLiteral("B01"), QStringLiteral("B02")});
                                    // A const reference still lets the widgets be changed, since
                                    // only the pointers held in the form are const, not what they
                                    // point to.
                                    const auto& ui = dialog->form();
                                    for (int i : {0, 1})
                                        ui.mStatNameList->item(i)->setCheckState(Qt::Checked);
                                    // Rows 0 and 2 are A01 and B01. With Count and Live % ticked
                                    // above, that is two by two, and the header adds one each way
                                    // to make 3 x 3.
                                    for (int i : {0, 2})
                                        ui.mWellLocList->item(i)->setCheckState(Qt::Checked);
                                    ui.mHeaderCB->setChecked(true);
                                    ui.mForAllWellsCB->setChecked(true);
                                    return dialog;
                                });

TScreenRegistry::Add propertyEditor("report", "inspector-property-editor",
                                    []
                                    {
                                        auto* dialog = new TNewExpressionDialog(nullptr, nullptr, QString(),
                                                                                QString());
                                        dialog->setNameEditable(false);
                                        dialog->setMessage(QString());
                                        dialog->setWindowTitle(QStringLiteral("Edit Caption"));
                                        // The text holds two fields in double square brackets:
                                        // {WELL}, whose braces are part of its name, and the
                                        // statistic Live %.
                                        dialog->setExpressionText(QStringLiteral("Live cells in [[{WELL}]]: [[Live %]]"));
                                        return dialog;
                                    });
} // namespace
