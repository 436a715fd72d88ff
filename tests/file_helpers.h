#pragma once
// Whole files written and read back by tests, byte for byte.

#include <QByteArray>
#include <QFile>
#include <QString>

inline bool write_file(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// "<unreadable>" when the file cannot be read, which no test writes.
inline QByteArray read_file(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}
