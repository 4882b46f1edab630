// The tree of all analysis methods: the current method and item, new and duplicated methods with unique
// names, method files dropped on it, and the reading and writing of method documents.
#pragma once

#include "kit/TObjectTreeModel.h"
#include "regions/TAnalysisMethod.h"

#include <QByteArray>
#include <QDomDocument>
#include <QPointer>
#include <QStringList>

class QTextStream;
class TAnalysisMethodXMLConverter;
class TAssayManager;
class TRunItem;

class TAnalysisTreeModel : public TObjectTreeModel
{
    Q_OBJECT

public:
    explicit TAnalysisTreeModel(QObject* parent = nullptr);

    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    // Opens every local file of the URLs as a method file; never reports the drop as done.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;
    Qt::DropActions supportedDropActions() const override;
    // Also makes the index's method and item current.
    void setAnchorIndex(const QModelIndex& index) override;

    // The method as a typed ".zpk" document, indentation 3.
    virtual void writeMethod(TAnalysisMethod* method, QTextStream& stream);
    // Each read path returns the new method, current and last in the tree, or null (reported).
    virtual TAnalysisMethod* readMethod(const QByteArray& bytes, const QStringList& parameterNames);
    virtual TAnalysisMethod* readMethodForRun(const QByteArray& bytes, TRunItem* run);
    virtual TAnalysisMethod* openMethodFile(const QString& path);
    virtual TAnalysisMethod* methodFromDocument(QDomDocument& document, QDomElement root);
    // Appends the root "ZarvoQuorlaMethod" holding the method.
    virtual void writeMethodDocument(QDomDocument& document, TAnalysisMethod* method);
    // The anchor alone, without touching the current method and item.
    virtual void setAnchorIndexOnly(const QModelIndex& index);

    TAnalysisMethod* currentMethod() const;
    TAnalysisItem* currentAnalysisItem() const;
    TAssayManager* assayManager() const;
    TAnalysisMethod* methodAt(const QModelIndex& index) const;
    // The first top-level method of exactly that name; null when none.
    TAnalysisMethod* findMethodByName(const QString& name) const;
    // A duplicate of the source, or a new method without one, placed after the current method.
    TAnalysisMethod* newMethod(TAnalysisMethod* source = nullptr);
    void setCurrentMethod(TAnalysisMethod* method);

    TAnalysisMethodXMLConverter* converter() const { return mConverter; }

signals:
    void currentMethodChanged(TAnalysisMethod* newMethod, TAnalysisMethod* oldMethod);
    void currentAnalysisItemChanged(TAnalysisItem* newItem, TAnalysisItem* oldItem);

private:
    void makeCurrent(TAnalysisMethod* method, TAnalysisItem* item);

    QString mBaseName;
    QPointer<TAnalysisMethod> mCurrentMethod;
    QPointer<TAnalysisItem> mCurrentItem;
    TAnalysisMethodXMLConverter* mConverter;
};
