// Lists the runs of a session that carry an analysis method in their ANALYSIS segment and parses such a
// method.
#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QList>
#include <QString>
#include <QStringList>

class TGroupItem;
class TRunItem;
class TSession;

class TSessionMethodReader
{
public:
    // Opens the file into a session of its own, deleted with the reader.
    explicit TSessionMethodReader(const QString& path);
    // Reads an existing session; errorCode 0 means it is usable.
    TSessionMethodReader(TSession* session, int errorCode);
    ~TSessionMethodReader();
    TSessionMethodReader(const TSessionMethodReader&) = delete;
    TSessionMethodReader& operator=(const TSessionMethodReader&) = delete;

    void collectRuns();
    int methodCount() const;
    // The caller keeps the index in range.
    TRunItem* methodRun(int index) const;
    // The method's bytes, referring to the run's buffer: valid while the run lives. Empty out of range.
    QByteArray methodBytes(int index) const;
    // The method element, or a null element when there is no usable method at the index.
    QDomElement methodElement(QDomDocument& document, int index) const;

    TSession* session() const { return mSession; }
    int errorCode() const { return mErrorCode; }
    const QList<TGroupItem*>& items() const { return mItems; }
    const QList<TRunItem*>& runs() const { return mRuns; }

private:
    TSession* mSession = nullptr;
    int mErrorCode = 0;
    bool mOwnsSession = false;
    QList<TGroupItem*> mItems;
    QList<TRunItem*> mRuns;
    QList<TRunItem*> mMethodRuns;
};

// Parses a stored method document, brought to the current form; its "analysisMethod" element, or a null
// element (the user is told when the document does not parse).
QDomElement parseMethodDocument(QDomDocument& document, const QByteArray& bytes,
                                const QStringList& parameterNames);
