// The per-user settings file (Settings.ini), in the one form every reader of it takes: Latin-1 lines ending
// in CR LF, "[section]" headers, "key=value" lines. Keys are taken as they stand ("host\name" is one key, not a
// group), sections and keys compared without case; a write changes or adds its one line and keeps every
// other line of the file.
#pragma once

#include <QString>

// The value, or fallback when the file, the section or the key is missing.
QString ReadIniValue(const QString& path, const QString& section, const QString& key, const QString& fallback);
// False when the file cannot be written.
bool WriteIniValue(const QString& path, const QString& section, const QString& key, const QString& value);
