// A tray position: a plate well (row and column from 0) or one of the ten tubes (row -1, column 0-9).
#pragma once

#include <QString>

class TWellLocation
{
public:
    TWellLocation() = default;
    TWellLocation(int row, int column);
    // Reads "row,column", "Tube" and two digits, or a row letter and a column number ("A01").
    explicit TWellLocation(const QString& text);

    bool operator==(const TWellLocation& other) const = default;

    int row() const { return mRow; }
    int column() const { return mColumn; }

    static bool isValid(int row, int column);
    bool isValid() const { return isValid(mRow, mColumn); }
    static QString name(int row, int column);
    // "A01", "H12", "Tube01"; "---" for anything that is no position.
    QString name() const { return name(mRow, mColumn); }
    // "row,column" as the text constructor reads it back.
    QString toString() const;

private:
    int mRow = -1;
    int mColumn = -1;
};
