/*
 * Opens the JSON array on construction and closes it before the final flush; lines and a single
 * object get nothing around them.
 */
#include "record_writer.h"

namespace ow::levels {

RecordWriter::RecordWriter(QIODevice &out, RecordForm form, RecordDocument document)
    : _out(out), _json(_out), _form(form), _document(document)
{
    if (_form == RecordForm::JSON && _document == RecordDocument::ARRAY)
        _json.begin_array();
}

bool RecordWriter::finish()
{
    if (_form == RecordForm::JSON && _document == RecordDocument::ARRAY)
        _json.end_array();
    return _out.finish();
}

} // namespace ow::levels
