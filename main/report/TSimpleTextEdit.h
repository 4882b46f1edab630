// The widget of a rich-text report item, and of a table item printed as text: read-only text that becomes
// an editor while its item is active, reports the format at the cursor to the formatting palette and
// inserts tables of statistic references.
#pragma once

#include <QColor>
#include <QStringList>
#include <QTextDocument>
#include <QTextEdit>

#include <functional>

class TSimpleTextEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TSimpleTextEdit(QWidget* parent = nullptr);

    virtual void setStatNames(const QStringList& names);
    virtual void setWellLocations(const QStringList& locations);
    virtual void setMouseTrackingEnabled(bool enabled);

    QStringList statNames() const { return mStatNames; }
    QStringList wellLocations() const { return mWellLocations; }
    bool isEditing() const { return mEditing; }

    // Draws the text at the painter's origin, wrapped at the widget's width, as the page shows it; also for
    // an edit that was never shown, whose own rendering would be blank.
    void printContents(QPainter* painter, QTextDocument& document) const;

    // Inserts, in a new block at the cursor, a horizontally centred table whose cells get cellText(row, column)
    // row by row.
    void insertCellTable(int rows, int columns, int padding, int spacing, int border,
                         const std::function<QString(int, int)>& cellText);

signals:
    void signalEditModeChanged(bool editOn);
    void signalFontFamilyChanged(QString familyName);
    void signalFontSizeChanged(int size);
    void signalBoldChanged(bool bold);
    void signalItalicChanged(bool italic);
    void signalTextColorChanged(QColor color);

public slots:
    void slotSetEditing(bool on);
    void slotSetFontFamily(QString familyName);
    void slotSetFontSize(int size);
    void slotSetBold(bool bold);
    void slotSetFontItalic(bool italic);
    void slotSetTextColor(QColor color);
    void slotHandleSelectionChange();
    void slotCreateTable();

protected:
    bool viewportEvent(QEvent* event) override;

private:
    void mergeFormat(const QTextCharFormat& format);

    bool mEditing = true;
    bool mUpdating = false;
    QStringList mStatNames;
    QStringList mWellLocations;
};
