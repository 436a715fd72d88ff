#pragma once
// Typed access to the platform's settings store (registry, property list or
// configuration file), the three preferences the editor keeps, and the list
// of recently used level files. Every read asks the store again; nothing is
// cached. Before init() every read gives its default and writes do nothing.

#include <QString>
#include <QStringList>

class QSettings;

namespace ow::prefs {

// Opens the user's own store for organisation "Harrowmere", application "RAZirava".
void init();
// Opens an INI file at an explicit path instead, so tests never touch the user's store.
void init(const QString &ini_file);
// Writes the store back and closes it; until the next init() every read
// gives its default again. Lets tests remove their settings file for good.
void close();
// The open store, or null before init(); for tests that plant raw values.
QSettings *settings();

int get_int(const QString &key, int default_value = 0);
QString get_string(const QString &key, const QString &default_value = QString());
void set_int(const QString &key, int value);
void set_string(const QString &key, const QString &value);
void remove(const QString &key);
QStringList get_keys();

QString get_chooser_dir();
void set_chooser_dir(const QString &value);
int get_cell_size();
void set_cell_size(int value);

// Records a file as the most recent one (absolute, normalised, not resolved).
void add_to_recent(const QString &filepath);
// Paths of recorded files that still exist, most recent first.
QStringList get_recent_files();
void clear_recent();

} // namespace ow::prefs
