#pragma once
// JSON written as it goes, so that a report of any length holds only the
// piece being written. Laid out byte for byte as QJsonDocument::toJson()
// lays out its indented form (four spaces a level, "key": value), which is
// what `check --json` has always printed; members come in the order they are
// written, so a caller writes them in Qt's order (sorted by name) where it
// must match.

#include "output_stream.h"

#include <QByteArray>
#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace ow::levels {

class JsonWriter
{
public:
    explicit JsonWriter(OutputStream &out);

    void begin_object();
    void end_object();
    void begin_array();
    void end_array();
    // Inside an object: the name of the member whose value comes next, one
    // that needs no escaping.
    JsonWriter &key(const char *name);
    void value(QStringView text);
    void value(QLatin1String text);
    void value(qint64 number);
    void value(std::nullptr_t);
    // A number, or null when `present` is false.
    void number_or_null(bool present, qint64 number);

private:
    void _before_value();
    void _begin(char bracket);
    void _end(char bracket);
    void _indent();

    OutputStream &_out;
    // For each open array or object: whether it has a member yet.
    std::vector<bool> _filled;
    bool _after_key = false;
};

} // namespace ow::levels
