#pragma once
// The page `review` writes: one HTML file that stands alone (every picture
// inline as a data: PNG, no request outside itself, no script, and a
// Content-Security-Policy that forbids any, so that a hostile branch's file
// name or level can never run code in a reviewer's browser), every text
// escaped; and the same summary as GitHub-flavoured Markdown for a CI job's
// summary. Qt Core only: the pictures come drawn.

#include "level_review.h"
#include "revision_changes.h"

#include <QByteArray>
#include <QString>

#include <vector>

namespace ow::levels {

struct ReviewPicture {
    QString caption; // "Before", "After, changed cells framed", ...
    QString alt;     // what the picture shows, for a reader who cannot see it
    QByteArray png;  // drawn at twice the cell size
};

struct ReviewedLevel {
    ChangedFile file;
    LevelReview review;
    std::vector<ReviewPicture> pictures;
};

struct ReviewPage {
    QString range;                     // the REVISIONS as given: "main...topic"
    QString old_name;                  // what the change starts from
    QString new_name;                  // what it ends at
    int cell_size = 20;                // what a cell is shown at on the page
    std::vector<ReviewedLevel> levels; // in git's order
    // Changed files under the level patterns that are no level on either side.
    std::vector<ChangedFile> others;
    // How many changed files no level pattern covers (not shown).
    int outside_patterns = 0;
};

QByteArray review_page_html(const ReviewPage &page);
QByteArray review_summary_markdown(const ReviewPage &page);

// Whether any changed level got worse.
bool any_worse(const ReviewPage &page);

// Bytes as a reader can read them, never raw: UTF-8 as it is, a byte that is
// not UTF-8 as \xNN, and control characters (which could end a line or turn
// text around) as \n, \t, \r or \xNN (\u{...} beyond ASCII). For a name,
// `\` is written \\ so that no name reads as another; a text line keeps it
// and its tabs.
enum class Readable { NAME, TEXT };
QString readable(const QByteArray &bytes, Readable kind = Readable::NAME);

// For HTML text and attribute values (quoted with "): & < > " ' as entities.
QString html_escaped(const QString &text);
// For a cell of a Markdown table: every ASCII punctuation character
// backslash-escaped, which CommonMark reads as that character and nothing
// else (no emphasis, code, link, HTML or end of cell).
QString markdown_escaped(const QString &text);

} // namespace ow::levels
