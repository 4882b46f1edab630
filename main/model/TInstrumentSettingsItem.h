// One cell of the instrument settings table: a read-only value, or a check box of the Show row.
#pragma once

#include <QStandardItem>

class TInstrumentSettingsItem : public QStandardItem
{
public:
    static constexpr int DataCellType = 1001;
    static constexpr int ShowCellType = 1002;

    explicit TInstrumentSettingsItem(int type);

    int type() const override { return mType; }
    QStandardItem* clone() const override;

protected:
    TInstrumentSettingsItem(const TInstrumentSettingsItem& other) = default;

private:
    int32_t mType = DataCellType;
};
