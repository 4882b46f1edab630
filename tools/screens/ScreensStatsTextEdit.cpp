// The new-expression dialog with an accepted and a refused name, and the statistics text editor with
// its coloured fields.
#include "TScreenRegistry.h"

#include "regions/TStatTemplate.h"
#include "stats/TNewExpressionDialog.h"
#include "stats/TStatTextEdit.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace
{
// A template of a typical well assay: counts and means, and one expression over them.
TStatTemplate* assayTemplate()
{
    // Returned without a parent, so the caller has to take ownership.
    auto* statTemplate = new TStatTemplate;
    const struct
    {
        const char* name;
        int metric;
        const char* expression;
    } stats[] = {
        {"R1.Count", TStatTemplate::kCount, ""},
        {"R1.%Gated", TStatTemplate::kPercent, ""},
        {"R2.Mean GRN-B", TStatTemplate::kMean, ""},
        {"Ratio", TStatTemplate::kCustomExpression, "[[R1.Count]] / [[R2.Mean GRN-B]]"},
    };
    // The rows are added in order, so both statistics that "Ratio" refers to exist before it. The
    // first three pass an empty expression.
    for (const auto& stat : stats)
        statTemplate->addStat(QString::fromLatin1(stat.name), nullptr, nullptr, QString(), stat.metric, {}, false,
                              QString::fromLatin1(stat.expression), -1);
    return statTemplate;
}

QWidget* expressionDialog(const QString& name, const QString& expression)
{
    // The dialog needs the template in its constructor, so the template is made first and becomes
    // the dialog's child afterwards; from then on it is deleted with the dialog.
    TStatTemplate* statTemplate = assayTemplate();
    auto* dialog = new TNewExpressionDialog(nullptr, statTemplate, QStringLiteral("Stat"), expression);
    statTemplate->setParent(dialog);
    // An empty name means that setName is not called, and the dialog keeps the name it starts
    // with.
    if (!name.isEmpty())
        dialog->setName(name);
    return dialog;
}

TScreenRegistry::Add newExpression("stats", "new-expression",
                                   []
                                   {
                                       // The expression mixes three notations: a plain statistic,
                                       // a word in braces and a statistic with the prefix "B02:".
                                       return expressionDialog(QString(),
                                                               QStringLiteral("[[R1.Count]] * {DILUTION} / "
                                                                              "[[B02:R1.Count]]"));
                                   });
// The name of an existing stat: pink field, OK disabled.
TScreenRegistry::Add newExpressionError("stats", "new-expression-name-in-error",
                                        []
                                        {
                                            // The template holds "R1.Count"; the lower-case
                                            // spelling shows that names differing just in case
                                            // count as the same.
                                            return expressionDialog(QStringLiteral("r1.count"),
                                                                    QStringLiteral("[[R1.Count]] / 2"));
                                        });

TScreenRegistry::Add statTextEdit("stats", "stat-text-edit",
                                  []
                                  {
                                      // The frame is what gets returned and sized; the editor sits
                                      // inside the margins of its layout and is deleted with it.
                                      auto* frame = new QWidget;
                                      frame->resize(460, 150);
                                      auto* layout = new QVBoxLayout(frame);
                                      auto* edit = new TStatTextEdit(frame);
                                      // No template is passed to the editor, just text. The first
                                      // line has fields with and without a prefix and one in
                                      // braces; the second ends in a field whose closing brackets
                                      // are absent, as while typing.
                                      edit->setPlainText(QStringLiteral(
                                          "([[R1.Count]] - [[TUBE03:R1.Count]]) / [[C07:R2.Mean GRN-B]] * "
                                          "[[{DILUTION}]]\nCount [[R1.Count]], unfinished [[R1.%Gated"));
                                      layout->addWidget(edit);
                                      return frame;
                                  });
} // namespace
