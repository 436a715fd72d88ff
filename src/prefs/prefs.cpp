#include "prefs.h"

#include "cell_types.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace ow::prefs {

namespace {

const QString ORGANISATION = QStringLiteral("Harrowmere");
const QString APPLICATION = QStringLiteral("RAZirava");
const QString KEY_CHOOSER_DIR = QStringLiteral("ChooserDir");
const QString KEY_CELL_SIZE = QStringLiteral("editor-size");
// The trailing 2 is part of the prefix: the first file recorded is RecentFile21.
const QString RECENT_PREFIX = QStringLiteral("RecentFile2");
const QString DEFAULT_CHOOSER_DIR = QStringLiteral("./");

std::unique_ptr<QSettings> &_store()
{
    static std::unique_ptr<QSettings> instance;
    return instance;
}

// The number after the prefix, if it is a decimal integer.
bool _recent_number(const QString &key, qint64 *number)
{
    bool ok = false;
    *number = QStringView(key).mid(RECENT_PREFIX.size()).toLongLong(&ok, 10);
    return ok;
}

// Whether a recorded entry names the file at the normalised path. Windows file
// names ignore letter case and take either separator, so there one file spelt
// two ways (or planted by another writer with forward slashes) is still one
// entry; elsewhere entries are compared exactly as stored.
bool _same_recent_path(const QString &stored, const QString &path)
{
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(QDir::cleanPath(stored)).compare(path, Qt::CaseInsensitive) == 0;
#else
    return stored == path;
#endif
}

QStringList _recent_keys()
{
    QStringList keys = get_keys();
    keys.removeIf([](const QString &key) { return !key.startsWith(RECENT_PREFIX); });
    return keys;
}

// Numbers are 64-bit; a suffix beyond that range is not a number, like any
// other text (never listed, never raising the next number). When the largest
// number itself is in use (only a hand-edited store gets there), there is no
// next one: the numbered entries are numbered again from 1 in the same order,
// gaps closed, and the count of them returned. Nothing is dropped, and the
// list reads as before.
qint64 _renumber_recent()
{
    struct Entry {
        qint64 number;
        QString key;
        QString path;
    };
    std::vector<Entry> entries;
    for (const QString &key : _recent_keys()) {
        qint64 number = 0;
        if (_recent_number(key, &number))
            entries.push_back({number, key, get_string(key)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.number < b.number; });
    // All old keys go first: a new key may be the name of an old one.
    for (const Entry &entry : entries)
        remove(entry.key);
    qint64 count = 0;
    for (const Entry &entry : entries)
        set_string(RECENT_PREFIX + QString::number(++count), entry.path);
    return count;
}

} // namespace

void init()
{
    _store() = std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, ORGANISATION, APPLICATION);
}

void init(const QString &ini_file)
{
    _store() = std::make_unique<QSettings>(ini_file, QSettings::IniFormat);
}

void close()
{
    _store().reset();
}

QSettings *settings()
{
    return _store().get();
}

int get_int(const QString &key, int default_value)
{
    if (!_store())
        return default_value;
    const QVariant value = _store()->value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        bool ok = false;
        const int number = value.toString().trimmed().toInt(&ok, 10);
        return ok ? number : default_value;
    }
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        // Another writer may have stored a number; take its integer part if it has one.
        const double number = std::trunc(value.toDouble());
        if (!std::isfinite(number) || number < std::numeric_limits<int>::min()
            || number > std::numeric_limits<int>::max())
            return default_value;
        return static_cast<int>(number);
    }
    default:
        return default_value;
    }
}

QString get_string(const QString &key, const QString &default_value)
{
    if (!_store())
        return default_value;
    const QVariant value = _store()->value(key);
    if (!value.isValid() || value.isNull())
        return default_value;
    return value.toString();
}

void set_int(const QString &key, int value)
{
    set_string(key, QString::number(value));
}

void set_string(const QString &key, const QString &value)
{
    if (_store())
        _store()->setValue(key, value);
}

void remove(const QString &key)
{
    if (_store())
        _store()->remove(key);
}

QStringList get_keys()
{
    return _store() ? _store()->allKeys() : QStringList();
}

QString get_chooser_dir()
{
    return get_string(KEY_CHOOSER_DIR, DEFAULT_CHOOSER_DIR);
}

void set_chooser_dir(const QString &value)
{
    set_string(KEY_CHOOSER_DIR, value);
}

int get_cell_size()
{
    return get_int(KEY_CELL_SIZE, DEFAULT_CELL_SIZE);
}

void set_cell_size(int value)
{
    set_int(KEY_CELL_SIZE, value);
}

void add_to_recent(const QString &filepath)
{
    if (!_store())
        return;
    // The numbers come from the store as it is on disk now: another editor
    // may have recorded files since this one last looked, and a number taken
    // from an old copy would overwrite one of them. The configuration file
    // (Linux, and any INI store) is read once and kept in memory until
    // sync(); the Windows registry is read afresh on every call, and on macOS
    // sync() asks the preferences system for what other programs wrote.
    _store()->sync();
    const QString path = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(filepath).absoluteFilePath()));
    qint64 max = 0;
    for (const QString &key : _recent_keys()) {
        if (_same_recent_path(get_string(key), path))
            remove(key);
        // A removed key still counts, so numbers only grow until cleared.
        qint64 number = 0;
        if (_recent_number(key, &number) && number > max)
            max = number;
    }
    if (max == std::numeric_limits<qint64>::max())
        max = _renumber_recent();
    set_string(RECENT_PREFIX + QString::number(max + 1), path);
}

QStringList get_recent_files()
{
    std::vector<std::pair<qint64, QString>> entries;
    for (const QString &key : _recent_keys()) {
        const QString path = get_string(key);
        qint64 number = 0;
        // Files that have gone stay recorded, so they come back if they reappear.
        if (path.isEmpty() || !QFileInfo::exists(path) || !_recent_number(key, &number))
            continue;
        entries.emplace_back(number, path);
    }
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QStringList paths;
    for (const auto &entry : entries)
        paths.append(entry.second);
    return paths;
}

void clear_recent()
{
    for (const QString &key : _recent_keys())
        remove(key);
}

} // namespace ow::prefs
