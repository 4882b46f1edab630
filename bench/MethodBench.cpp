// Speed targets of this area.
