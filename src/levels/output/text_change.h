#pragma once
// The change of a text file that is no level (a README, the credits beside a
// pack) as a reviewer reads it: the lines taken out and put in, with a line
// of context on each side. Small and ours, so that the page runs no diff
// program a repository could configure.

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ow::levels {

struct ChangeLine {
    char kind = ' '; // '-' taken out, '+' put in, ' ' context, '~' lines left out between
    QByteArray text; // the line's bytes, without its end
};

// The lines that changed from `before` to `after` (nothing for a side that is
// not there); only the first MAX_COMPARED_LINES lines of each are compared.
QList<ChangeLine> text_change(const std::optional<QByteArray> &before, const std::optional<QByteArray> &after);

// Whether `bytes` reads as text: no NUL byte, as git tells binary files.
bool looks_like_text(const QByteArray &bytes);

constexpr int MAX_COMPARED_LINES = 2000;

} // namespace ow::levels
