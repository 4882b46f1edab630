// The analysis tree: new and duplicated methods, the current method and item, drops and the delegate.
#include "MethodFixtures.h"

#include "kit/TDialogRunner.h"
#include "model/TModelNotices.h"
#include "model/TAnalysisMimeType.h"
#include "plots/TAssayManager.h"
#include "regions/TAnalysisTreeModel.h"
#include "regions/TGateListItem.h"
#include "regions/TStatsItem.h"
#include "shell/TAnalysisItemDelegate.h"
#include "support/TTraceRecorder.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTextStream>
#include <QUrl>
#include <QWidget>

#include <gtest/gtest.h>

namespace
{
// The dialogs asked for (the delegate's) and the model's notices, in one list of titles and texts.
struct DialogLog
{
    // Both lambdas below append to this list, so it is declared first: members are destroyed in
    // reverse order, and the list outlives the handler and the notice hook.
    QList<TModelNotices::Notice> asked;
    TScopedDialogHandler handler{[this](TDialogRunner::Request& request)
                                 {
                                     // The dialog is answered with its own default result, so the
                                     // test runs without a user. Dialogs are all stored as
                                     // Information; only notices keep the kind they came with.
                                     asked.append({TModelNotices::Kind::Information, request.title, request.text});
                                     return request.defaultResult;
                                 }};
    TModelNotices::Scoped notices{[this](const TModelNotices::Notice& notice) { asked.append(notice); }};
};

// The names come in row order, so one comparison checks the names and the positions of the methods
// together.
QStringList topLevelNames(const TAnalysisTreeModel& model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.topLevelItem(row)->name(0));
    return names;
}
} // namespace

TEST(AnalysisTreeModel, TheWorkspaceMakesTheOneTree)
{
    TAssayManager assay;
    TAnalysisTreeModel* model = assay.analysisTreeModel();
    ASSERT_NE(model, nullptr);
    // The call is qualified because QAbstractItemModel::parent(const QModelIndex&) hides the
    // QObject one, and it is the owning object that is meant here.
    EXPECT_EQ(model->QObject::parent(), &assay);
    EXPECT_EQ(model->assayManager(), &assay);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), "Analysis Methods");
    EXPECT_EQ(model->mimeTypes(), QStringList({"text/uri-list", "x-zarvo-AnalysisMimeType"}));
    EXPECT_EQ(model->supportedDropActions(), Qt::CopyAction);
    EXPECT_EQ(TAssayManager::instance(), &assay);
}

TEST(AnalysisTreeModel, NewMethodsAndDuplicatesGetUniqueNamesAfterTheCurrentMethod)
{
    TAssayManager assay;
    TAnalysisTreeModel& model = *assay.analysisTreeModel();
    TAnalysisMethod* first = model.newMethod();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(0), "Method");
    EXPECT_FALSE(first->layoutSettings().isEmpty());
    EXPECT_EQ(first->layoutSettings(), assay.defaultLayoutXml()) << "a new method starts with the first layout";
    TAnalysisMethod* second = model.newMethod();
    EXPECT_EQ(second->name(0), "Method-2");
    EXPECT_EQ(model.currentMethod(), second);

    // The spies start after two methods were made, so those creations are not counted. The second
    // method is current at this point, which makes the next call a real change with exactly one
    // signal.
    QSignalSpy methodChanged(&model, &TAnalysisTreeModel::currentMethodChanged);
    QSignalSpy itemChanged(&model, &TAnalysisTreeModel::currentAnalysisItemChanged);
    model.setCurrentMethod(first);
    EXPECT_EQ(methodChanged.count(), 1);
    methodChanged.clear();
    itemChanged.clear();
    // The metric is set on the first method as a marker. It is read again at the end of the test,
    // from a duplicate of this method.
    first->setMetric(TAnalysisMethod::kMedian);
    // The source is the second method while the first is current, which separates the two roles:
    // the copy goes below the current method, not below its source, giving Method, Method-3,
    // Method-2.
    TAnalysisMethod* copy = model.newMethod(second);
    EXPECT_EQ(copy->name(0), "Method-3");
    EXPECT_EQ(topLevelNames(model), QStringList({"Method", "Method-3", "Method-2"}));
    EXPECT_EQ(model.currentMethod(), copy);
    EXPECT_EQ(model.currentAnalysisItem(), copy);
    // Making the copy current is announced once, not once for the insertion and again for the
    // selection. The arguments are the new one first, then the previous one.
    ASSERT_EQ(methodChanged.count(), 1);
    EXPECT_EQ(methodChanged.first().at(0).value<TAnalysisMethod*>(), copy);
    EXPECT_EQ(methodChanged.first().at(1).value<TAnalysisMethod*>(), first);
    ASSERT_EQ(itemChanged.count(), 1);
    EXPECT_EQ(itemChanged.first().at(0).value<TAnalysisItem*>(), copy);
    EXPECT_EQ(itemChanged.first().at(1).value<TAnalysisItem*>(), first);

    // Removing "Method-2" frees its name for the next duplicate of "Method".
    delete model.removeTopLevelItem(second);
    // Method-3 still exists here, so the name shows that the lowest free number is taken and not
    // the one after the highest.
    EXPECT_EQ(model.newMethod(first)->name(0), "Method-2");
    EXPECT_EQ(model.currentMethod()->metric(), TAnalysisMethod::kMedian);
}

// A model built without a workspace answers newMethod() with null and adds no row, so callers have
// to check the result.
TEST(AnalysisTreeModel, WithoutAWorkspaceNothingIsCreated)
{
    TAnalysisTreeModel model;
    EXPECT_EQ(model.assayManager(), nullptr);
    EXPECT_EQ(model.newMethod(), nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

TEST(AnalysisTreeModel, TheAnchorMakesItsMethodAndItemCurrent)
{
    TAnalysisTreeModel model;
    auto* a = new TAnalysisMethod;
    a->setName(0, "A");
    auto* b = new TAnalysisMethod;
    b->setName(0, "B");
    model.appendTopLevelItem(a);
    model.appendTopLevelItem(b);
    // A becomes current before the spies exist, so the counts below belong to the moves of the
    // anchor.
    model.setCurrentMethod(a);
    QSignalSpy methodChanged(&model, &TAnalysisTreeModel::currentMethodChanged);
    QSignalSpy itemChanged(&model, &TAnalysisTreeModel::currentAnalysisItemChanged);
    QSignalSpy anchorChanged(&model, &TObjectTreeModel::signalAnchorIndexChanged);

    // The anchor goes to a child of B, not to B itself. The current method becomes the one that
    // holds the item, while the current item is the gate list.
    model.setAnchorIndex(model.indexForItem(b->gateListItem()));
    EXPECT_EQ(model.currentMethod(), b);
    EXPECT_EQ(model.currentAnalysisItem(), b->gateListItem());
    EXPECT_EQ(methodChanged.count(), 1);
    EXPECT_EQ(itemChanged.count(), 1);
    EXPECT_EQ(anchorChanged.count(), 1);

    // Moving from the gate list up to B stays within one method, so only the item signal fires:
    // its count goes from 1 to 2 and the method count stays at 1.
    model.setAnchorIndex(model.indexForItem(b));
    EXPECT_EQ(methodChanged.count(), 1) << "the same method";
    EXPECT_EQ(itemChanged.count(), 2);

    // B is already both the current method and the current item, so the call is silent. The anchor
    // count of 2 comes from the two setAnchorIndex() calls above.
    model.setCurrentMethod(b);
    EXPECT_EQ(methodChanged.count(), 1);
    EXPECT_EQ(itemChanged.count(), 2);
    EXPECT_EQ(anchorChanged.count(), 2);

    // A nested item leads to the method that contains it, and an invalid index gives null. The
    // search by name is case-sensitive, as "b" does not find "B".
    EXPECT_EQ(model.methodAt(model.indexForItem(b->statsItem())), b);
    EXPECT_EQ(model.methodAt(QModelIndex()), nullptr);
    EXPECT_EQ(model.findMethodByName("B"), b);
    EXPECT_EQ(model.findMethodByName("b"), nullptr);

    // The current method is a guarded reference.
    delete model.removeTopLevelItem(b);
    EXPECT_EQ(model.currentMethod(), nullptr);
    EXPECT_EQ(model.currentAnalysisItem(), nullptr);
}

TEST(AnalysisTreeModel, DroppedFilesAreOpenedInOrderAndAMethodReferenceDoesNothing)
{
    TTraceRecorder trace;
    DialogLog dialogs;
    QTemporaryDir dir;
    TAnalysisTreeModel model;
    QStringList paths;
    // The names are not in alphabetical order, so the check after the drop can tell the order of
    // the URLs from a sorted one.
    for (const char* name : {"Second", "First"})
    {
        auto* method = new TAnalysisMethod;
        method->setName(0, name);
        const QString path = dir.filePath(QLatin1String(name) + ".zpk");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // The stream is declared after the file and so is destroyed before it, which flushes the
        // text while the file is still open. Both are gone at the end of the round, before the
        // drop reads the files.
        QTextStream stream(&file);
        model.writeMethod(method, stream);
        // The method was written without being added to the tree, so the test still owns it.
        delete method;
        paths.append(path);
    }
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(paths.at(0)), QUrl::fromLocalFile(paths.at(1))});
    // The drop returns false although both files are opened, so success has to be read from the
    // rows and from the absence of messages, not from the return value.
    EXPECT_FALSE(model.dropMimeData(&files, Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(topLevelNames(model), QStringList({"Second", "First"}));
    EXPECT_TRUE(dialogs.asked.isEmpty());

    std::unique_ptr<QMimeData> reference(model.mimeData({model.index(0, 0)}));
    ASSERT_NE(reference, nullptr);
    TAnalysisMimeType payload;
    payload.fromMimeData(reference.get());
    // The payload is the address of the method as a number, so it has a meaning only inside this
    // process and while the method lives.
    EXPECT_EQ(payload.value(), quint64(reinterpret_cast<quintptr>(model.topLevelItem(0))));
    EXPECT_FALSE(model.dropMimeData(reference.get(), Qt::CopyAction, -1, -1, QModelIndex()));
    EXPECT_EQ(model.rowCount(), 2);
    // With no indexes there is still an object to return, but without the analysis format. Callers
    // test for the format, not for null.
    std::unique_ptr<QMimeData> empty(model.mimeData({}));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->hasFormat(TAnalysisMimeType::kFormat));

    // A dropped file that is no method file is refused where the user sees it.
    QMimeData wrong;
    wrong.setUrls({QUrl::fromLocalFile(dir.filePath("notes.txt"))});
    model.dropMimeData(&wrong, Qt::CopyAction, -1, -1, QModelIndex());
    ASSERT_EQ(dialogs.asked.size(), 1);
    EXPECT_TRUE(dialogs.asked.first().text.startsWith("Sorry, "));
    EXPECT_EQ(model.rowCount(), 2);
}

TEST(AnalysisItemDelegate, TheMetricComboAppliesThePickedEntry)
{
    TAnalysisTreeModel model;
    auto* method = new TAnalysisMethod;
    model.appendTopLevelItem(method);
    const QModelIndex index = model.indexForItem(method->statsItem());
    TAnalysisItemDelegate delegate;
    QWidget parent;
    // Pairs of a metric and the row the combo should open with. The geometric mean is not among
    // the six entries, so the combo opens with no selection, -1, and not with a wrong entry.
    const struct
    {
        int metric;
        int selected;
    } opening[] = {{TAnalysisMethod::kPercent, 0}, {TAnalysisMethod::kArithmeticMeanRatio, 4},
                   {TAnalysisMethod::kMedian, 5}, {TAnalysisMethod::kGeometricMean, -1}};
    for (const auto& c : opening)
    {
        method->setMetric(c.metric);
        std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
        auto* combo = qobject_cast<QComboBox*>(editor.get());
        ASSERT_NE(combo, nullptr);
        EXPECT_FALSE(combo->isEditable());
        delegate.setEditorData(combo, index);
        ASSERT_EQ(combo->count(), 6);
        EXPECT_EQ(combo->itemText(0), "Percent");
        EXPECT_EQ(combo->itemText(3), "Mean");
        EXPECT_EQ(combo->itemText(4), "Mean Ratio");
        EXPECT_EQ(combo->currentIndex(), c.selected) << c.metric;
    }

    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    delegate.setEditorData(combo, index);
    QSignalSpy changed(method, &TAnalysisMethod::signalMethodChanged);
    // Emitting the signal by hand stands for a pick by the user. The metric is still the geometric
    // mean from the last round, so applying row 2 is a real change and is announced once.
    emit combo->activated(2);
    EXPECT_EQ(method->metric(), TAnalysisMethod::kConcentration);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.data(index).toString(), "Metric: Concentration");
    // The rows run from 0 to 5, so 6 is one past the end and must leave the metric alone.
    delegate.slotStatComboActivated(6);
    EXPECT_EQ(method->metric(), TAnalysisMethod::kConcentration);
    // Closing the editor writes nothing further, because the pick was applied when it was made.
    // After this the delegate has no combo to act on, so even the valid row 0 is ignored below.
    delegate.setModelData(combo, &model, index);
    EXPECT_EQ(method->metric(), TAnalysisMethod::kConcentration);
    delegate.slotStatComboActivated(0);
    EXPECT_EQ(method->metric(), TAnalysisMethod::kConcentration) << "no editor open any more";
}

TEST(AnalysisItemDelegate, ANameOfAnotherMethodIsRefused)
{
    DialogLog dialogs;
    TAnalysisTreeModel model;
    auto* a = new TAnalysisMethod;
    a->setName(0, "A");
    auto* b = new TAnalysisMethod;
    b->setName(0, "B");
    model.appendTopLevelItem(a);
    model.appendTopLevelItem(b);
    TAnalysisItemDelegate delegate;
    QWidget parent;
    const QModelIndex index = model.indexForItem(a);
    std::unique_ptr<QWidget> editor(delegate.createEditor(&parent, QStyleOptionViewItem(), index));
    auto* line = qobject_cast<QLineEdit*>(editor.get());
    ASSERT_NE(line, nullptr);

    QSignalSpy changed(a, &TAnalysisMethod::signalMethodChanged);
    // The rows run in order on one editor and one method, and warnings is a running total. A
    // method may keep its own name; "B" is refused and leaves "C" in place; "b" differs from "B"
    // in case, so it is accepted and the total stays at 1.
    const struct
    {
        const char* text;
        const char* name;
        int warnings;
    } cases[] = {{"A", "A", 0}, {"C", "C", 0}, {"B", "C", 1}, {"b", "b", 1}};
    for (const auto& c : cases)
    {
        line->setText(c.text);
        delegate.setModelData(line, &model, index);
        EXPECT_EQ(a->name(0), c.name) << c.text;
        EXPECT_EQ(dialogs.asked.size(), c.warnings) << c.text;
    }
    EXPECT_EQ(dialogs.asked.first().title, "Duplicate Method Name");
    EXPECT_EQ(dialogs.asked.first().text, "The name \"B\" is already used by another analysis method.");
    // This counts the signals of the whole table, not of one row.
    EXPECT_EQ(changed.count(), 3);
    EXPECT_EQ(b->name(0), "B");
}
