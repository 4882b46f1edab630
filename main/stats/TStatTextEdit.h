// A plain-text editor for texts with [[stat]] fields: colours them, treats each as one unit and offers the
// names to insert in its context menu.
#pragma once

#include <QList>
#include <QPair>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

class QMenu;
class mySyntaxHighLighter;

class TStatTextEdit : public QPlainTextEdit
{
    Q_OBJECT

public:
    // A field's start (its opening "[[") and end (just after its closing "]]").
    using Span = QPair<int, int>;

    explicit TStatTextEdit(QWidget* parent = nullptr);
    ~TStatTextEdit() override;

    QStringList statWords() const { return mStatWords; }
    void setStatWords(const QStringList& words) { mStatWords = words; }

    // startState -1: the text starts outside a field; n >= 0: inside a field that began at n.
    static QList<Span> fieldSpans(const QString& text, int startState = -1);

    // The entries of the context menu, each carrying the field text it inserts; with wellSpecific the
    // tube and well fields of every word. False, and nothing added, while there is no word.
    bool fillStatMenu(QMenu* menu, bool wellSpecific) const;

public slots:
    virtual void slotCursorPositionChangeHandler();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QStringList mStatWords;
    QStringList mWellRows;
    QStringList mWellColumns;
    QStringList mTubeNumbers;
    QPointer<mySyntaxHighLighter> mHighlighter;
};
