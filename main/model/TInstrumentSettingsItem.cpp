/*
 * Makes table cells that can be selected but not edited; clones keep their type.
 */
#include "model/TInstrumentSettingsItem.h"

TInstrumentSettingsItem::TInstrumentSettingsItem(int type)
    : mType(type)
{
    setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}

QStandardItem* TInstrumentSettingsItem::clone() const
{
    return new TInstrumentSettingsItem(*this);
}
