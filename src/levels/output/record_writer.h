#pragma once
// A command's records (a changed cell, a route) written in the form asked
// for, as ReportWriter writes findings: for people, the lines each record
// makes; for scripts (--json), one JSON document of the records' objects.
// A command says once how a record looks in each form; the document around
// the records, its layout and the check of every byte written are the same
// for all.

#include "json_writer.h"
#include "output_stream.h"

#include <QIODevice>
#include <QString>

namespace ow::levels {

enum class RecordForm { LINES, JSON };

// What the JSON form holds: an array of every record's object, or, for a
// command that answers with one record, that object alone.
enum class RecordDocument { ARRAY, ONE_OBJECT };

class RecordWriter
{
public:
    RecordWriter(QIODevice &out, RecordForm form, RecordDocument document = RecordDocument::ARRAY);
    RecordWriter(const RecordWriter &) = delete;
    RecordWriter &operator=(const RecordWriter &) = delete;

    // One record: `lines(OutputStream &)` writes its lines, or
    // `members(JsonWriter &)` the members of its object, which is begun
    // and ended here.
    template <typename Lines, typename Members>
    void add(const Lines &lines, const Members &members)
    {
        if (_form == RecordForm::LINES) {
            lines(_out);
            return;
        }
        _json.begin_object();
        members(_json);
        _json.end_object();
    }

    // Ends the document. Whether every byte of it was written; if not,
    // error() says why.
    bool finish();
    QString error() const { return _out.error(); }

private:
    OutputStream _out;
    JsonWriter _json;
    const RecordForm _form;
    const RecordDocument _document;
};

} // namespace ow::levels
