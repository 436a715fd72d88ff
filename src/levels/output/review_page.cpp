/*
 * Turns a ReviewPage into UTF-8 bytes twice over: a whole HTML document and a shorter Markdown
 * summary. Both entry points take their counts, statuses, verdicts and row order from the same
 * small helpers, so the two outputs agree. Bytes such as paths first go through readable(), which
 * makes them printable text, and the result is then escaped for its target, HTML or Markdown;
 * doing it in the other order would escape the wrong characters. The HTML side gathers everything
 * in one Html buffer, in reading order: summary, each level, then the other files. The page is
 * only read, and must stay unchanged while it is written, since rows and anchors point into its
 * levels.
 */
#include "review_page.h"

#include "text_change.h"

#include <QCryptographicHash>

#include <algorithm>

namespace ow::levels {

namespace {

// The page's one style sheet. Colours follow the reader's scheme; pictures
// are drawn at twice the cell size and shown at it, so that they stay sharp
// on a dense screen, and scaled by whole pixels (never smoothed) when zoomed.
const char *const STYLE = R"(
:root { color-scheme: light dark; --text: #1b1b1b; --back: #ffffff; --muted: #5a5a5a; --line: #d0d0d0;
  --worse: #a4000f; --better: #1a6b1a; --code: #f3f3f3; }
@media (prefers-color-scheme: dark) {
  :root { --text: #e6e6e6; --back: #16181a; --muted: #a8a8a8; --line: #3c3f42; --worse: #ff7b7b;
    --better: #7fd37f; --code: #202326; }
}
body { font-family: system-ui, sans-serif; color: var(--text); background: var(--back); margin: 1.5rem;
  line-height: 1.4; }
h1 { font-size: 1.5rem; } h2 { font-size: 1.25rem; margin-top: 2rem; } h3 { font-size: 1rem; }
code, pre { font-family: ui-monospace, monospace; background: var(--code); }
pre { padding: 0.5rem; overflow-x: auto; white-space: pre-wrap; }
table { border-collapse: collapse; } th, td { border: 1px solid var(--line); padding: 0.25rem 0.5rem;
  text-align: left; vertical-align: top; }
a { color: inherit; }
.worse .mark { color: var(--worse); font-weight: bold; }
.muted { color: var(--muted); }
section.level { border-top: 1px solid var(--line); }
.pictures { display: flex; flex-wrap: wrap; gap: 1rem; }
figure { margin: 0; } figcaption { color: var(--muted); font-size: 0.9rem; }
img { max-width: 100%; height: auto; image-rendering: crisp-edges; image-rendering: pixelated; }
ul.findings { padding-left: 1.25rem; } .new .error { color: var(--worse); } .fixed { color: var(--better); }
@media print {
  body { margin: 0; } section.level { break-inside: avoid-page; }
  img { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
}
)";

// Pads with zeros to at least `digits` and never cuts: _hex(9, 2) gives "09", _hex(0x85, 4) gives
// "0085", and a five-digit code point keeps all five.
QString _hex(uint value, int digits)
{
    return QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

// Code points that change how the text around them reads (line and paragraph
// separators, the marks and overrides of bidirectional text).
bool _turns_text(char32_t c)
{
    // The first range is the C1 controls, which include U+0085, a line break to some readers;
    // U+FEFF is here because it is invisible. readable() asks this only for decoded sequences, so
    // ASCII controls are dealt with there.
    return (c >= 0x80 && c < 0xa0) || c == 0x200e || c == 0x200f || (c >= 0x2028 && c <= 0x202e)
        || (c >= 0x2066 && c <= 0x2069) || c == 0xfeff;
}

// The length of the valid UTF-8 sequence at `i` and its code point; 0 when
// none starts there.
int _utf8_at(const QByteArray &bytes, qsizetype i, char32_t *code)
{
    // Reads past the end give 0, which is no continuation byte, so a sequence cut short by the end
    // of the data fails the range test below without a separate length check.
    const auto byte = [&](qsizetype k) { return k < bytes.size() ? uchar(bytes[k]) : 0; };
    const uchar c = byte(i);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xbf;
    // Lead bytes 0xc0 and 0xc1 are left out because they could only spell code points below 0x80
    // in overlong form.
    if (c >= 0xc2 && c <= 0xdf) {
        length = 2;
    } else if (c >= 0xe0 && c <= 0xef) {
        length = 3;
        low = c == 0xe0 ? 0xa0 : 0x80;  // no overlong form
        high = c == 0xed ? 0x9f : 0xbf; // no surrogate
    } else if (c >= 0xf0 && c <= 0xf4) {
        length = 4;
        low = c == 0xf0 ? 0x90 : 0x80;
        high = c == 0xf4 ? 0x8f : 0xbf; // nothing past U+10FFFF
    } else {
        return 0;
    }
    // Keeps the payload bits of the lead byte: five for length 2, four for 3, three for 4. For E2
    // 80 AE that is 2, then 2 << 6 = 0x80, then (0x80 << 6) | 0x2e = 0x202e.
    char32_t value = c & (0x7f >> length);
    for (int k = 1; k < length; ++k) {
        const uchar next = byte(i + k);
        // The narrowed range holds for the second byte alone; later ones may be anything from 0x80
        // to 0xbf. So E0 9F 80 is refused, because 0x9f is below the 0xa0 that E0 demands. `code`
        // is left untouched on failure.
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xbf))
            return 0;
        value = (value << 6) | (next & 0x3f);
    }
    *code = value;
    return length;
}

QString _plural(qsizetype n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

QString _status(const ChangedFile &file)
{
    // A status other than A, D or R reads as modified, and _counts() sorts them the same way; a
    // new status letter needs a case in both, or the table and the totals would disagree.
    switch (file.status) {
    case 'A':
        return QStringLiteral("added");
    case 'D':
        return QStringLiteral("deleted");
    case 'R':
        return QStringLiteral("renamed from %1 (%2% similar)")
            .arg(readable(file.before.path), QString::number(file.similarity));
    default:
        return QStringLiteral("modified");
    }
}

// The levels as the summary lists them: those that got worse first, each
// group in git's order.
std::vector<const ReviewedLevel *> _summary_order(const ReviewPage &page)
{
    // Pointers rather than copies, because _anchor() works out a level's number from its address
    // within page.levels.
    std::vector<const ReviewedLevel *> order;
    for (const ReviewedLevel &level : page.levels)
        order.push_back(&level);
    // The sort must be stable, as the comparison sees only `worse`: levels 1 fine, 2 worse, 3
    // fine, 4 worse come out as 2, 4, 1, 3.
    std::stable_sort(order.begin(), order.end(), [](const ReviewedLevel *a, const ReviewedLevel *b) {
        return a->review.worse && !b->review.worse;
    });
    return order;
}

QString _anchor(const ReviewPage &page, const ReviewedLevel &level)
{
    // `level` must be the element inside page.levels itself, as a copy would give a meaningless
    // difference. The number is its position there counted from 1, not its row in the summary, so
    // the link in the table and the id on the section match however the rows are sorted.
    return QStringLiteral("level-%1").arg(&level - page.levels.data() + 1);
}

QString _counts(const ReviewPage &page)
{
    int added = 0;
    int modified = 0;
    int renamed = 0;
    int deleted = 0;
    int worse = 0;
    for (const ReviewedLevel &level : page.levels) {
        const char status = level.file.status;
        (status == 'A' ? added : status == 'D' ? deleted : status == 'R' ? renamed : modified) += 1;
        // Being worse is counted apart from the status, so one level can add to both; the four
        // status counts alone sum to the number of levels.
        worse += level.review.worse;
    }
    const qsizetype changed = qsizetype(page.levels.size());
    return QStringLiteral("%1 changed: %2 added, %3 modified, %4 renamed, %5 deleted; %6.")
        .arg(_plural(changed, "level", "levels"), QString::number(added), QString::number(modified),
             QString::number(renamed), QString::number(deleted),
             worse == 0 ? QStringLiteral("none got worse") : QStringLiteral("%1 got worse").arg(worse));
}

// Said so that a page with no level on it for want of the attributes
// tells why.
QString _outside(const ReviewPage &page)
{
    // The verb travels with the noun so that it agrees: "1 changed file is", "2 changed files
    // are". Callers ask for this sentence only when the count is above 0.
    return _plural(page.outside_patterns, "changed file is", "changed files are")
        + QStringLiteral(
               " outside the level patterns (no diff=razirava attribute; see razirava-levels git-setup) "
               "and not shown.");
}

QString _new_errors(const LevelReview &review)
{
    // Findings of other severities are passed over here, though the level's own section lists
    // them. With no new error the result is an empty string and the table cell stays blank.
    QStringList errors;
    for (const LevelFinding &finding : review.new_findings)
        if (finding.severity() == Severity::ERROR)
            errors << finding_place(finding);
    return errors.join(QStringLiteral(", "));
}

QString _verdicts(const LevelReview &review)
{
    return verdict(review.before) + QStringLiteral(" \u2192 ") + verdict(review.after);
}

// Collects the page's markup. Whatever comes from the data has to enter through text() or the text
// of element(), which escape it; raw() appends as is and is for markup written here or values
// known to hold no special character. The methods return the object so that calls can be chained.
class Html
{
public:
    Html &raw(const QString &markup)
    {
        _text += markup;
        return *this;
    }
    Html &text(const QString &text)
    {
        _text += html_escaped(text);
        return *this;
    }
    // <TAG>TEXT</TAG>, with the attributes given as they are (ours, never the data's).
    Html &element(const char *tag, const QString &text, const char *attributes = "")
    {
        // The attributes follow the tag name directly, so a non-empty string has to begin with a
        // space, as in " class=\"muted\"".
        _text += QStringLiteral("<%1%2>").arg(QLatin1String(tag), QLatin1String(attributes));
        return this->text(text).raw(QStringLiteral("</%1>\n").arg(QLatin1String(tag)));
    }
    // UTF-8 here has to agree with the charset the page's head declares.
    QByteArray bytes() const { return _text.toUtf8(); }

private:
    QString _text;
};

void _write_summary(Html &html, const ReviewPage &page)
{
    html.raw(QStringLiteral("<section class=\"summary\">\n"));
    html.element("h2", QStringLiteral("Summary"));
    html.element("p", _counts(page));
    if (page.levels.empty()) {
        html.element("p", QStringLiteral("No level changed."));
    } else {
        html.raw(
            QStringLiteral("<table>\n<thead><tr><th>Level</th><th>Status</th><th>Before \u2192 after</th>"
                           "<th>New errors</th></tr></thead>\n<tbody>\n"));
        for (const ReviewedLevel *level : _summary_order(page)) {
            html.raw(level->review.worse ? QStringLiteral("<tr class=\"worse\">") : QStringLiteral("<tr>"));
            // Built from raw and text calls because element() escapes its whole content and so
            // cannot hold a link inside a cell.
            html.raw(QStringLiteral("<td><a href=\"#%1\">").arg(_anchor(page, *level)))
                .text(readable(level->file.path()))
                .raw(QStringLiteral("</a>"));
            if (level->review.worse)
                html.raw(QStringLiteral(" <span class=\"mark\">(worse)</span>"));
            html.raw(QStringLiteral("</td>"));
            html.element("td", _status(level->file));
            html.element("td", _verdicts(level->review));
            html.element("td", _new_errors(level->review));
            html.raw(QStringLiteral("</tr>\n"));
        }
        html.raw(QStringLiteral("</tbody>\n</table>\n"));
    }
    if (!page.others.empty())
        html.element("p",
                     _plural(qsizetype(page.others.size()), "other file", "other files")
                         + QStringLiteral(" under the level patterns changed (listed at the end)."));
    if (page.outside_patterns > 0)
        html.element("p", _outside(page), " class=\"muted\"");
    html.raw(QStringLiteral("</section>\n"));
}

// `kind` becomes a class that the style sheet keys on: errors are coloured under "new", the whole
// list under "fixed", and "kept" has no colour of its own. An empty list writes nothing, not even
// its title.
void _write_findings(Html &html, const char *kind, const char *title, const std::vector<LevelFinding> &findings)
{
    if (findings.empty())
        return;
    html.raw(QStringLiteral("<p>")).text(QLatin1String(title)).raw(QStringLiteral(":</p>\n"));
    html.raw(QStringLiteral("<ul class=\"findings %1\">\n").arg(QLatin1String(kind)));
    for (const LevelFinding &finding : findings)
        html.element("li", finding_line(finding), finding.severity() == Severity::ERROR ? " class=\"error\"" : "");
    html.raw(QStringLiteral("</ul>\n"));
}

void _write_level(Html &html, const ReviewPage &page, const ReviewedLevel &level)
{
    const LevelReview &review = level.review;
    html.raw(QStringLiteral("<section class=\"level%1\" id=\"%2\">\n")
                 .arg(review.worse ? QStringLiteral(" worse") : QString(), _anchor(page, level)));
    html.element("h2", readable(level.file.path()));
    html.raw(QStringLiteral("<p>")).text(_status(level.file));
    if (review.worse)
        html.raw(QStringLiteral(" \u2014 <span class=\"mark\">got worse</span>"));
    html.raw(QStringLiteral("</p>\n"));
    html.element("p", _verdicts(review), " class=\"verdict\"");
    // A negative count means there is no number to give, and the line is left out; 0 is a real
    // answer and prints "0 cells changed".
    if (review.cells_changed >= 0)
        html.element("p", _plural(review.cells_changed, "cell changed", "cells changed"));
    html.raw(QStringLiteral("<div class=\"pictures\">\n"));
    // The size on the page, not that of the PNG, which is drawn at twice this: at a cell size of
    // 20, each cell has 40 picture pixels across 20 CSS pixels.
    const int width = GRID_WIDTH * page.cell_size;
    const int height = GRID_HEIGHT * page.cell_size;
    for (const ReviewPicture &picture : level.pictures) {
        // The chained arg() calls search the text again after each replacement, which works
        // because base64 has no percent sign. The alt text is added by text() instead, since it
        // sits inside a quoted attribute and needs its quotes escaped.
        html.raw(QStringLiteral("<figure><img src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" alt=\"")
                     .arg(QString::fromLatin1(picture.png.toBase64()))
                     .arg(width)
                     .arg(height))
            .text(picture.alt)
            .raw(QStringLiteral("\">"));
        html.element("figcaption", picture.caption);
        html.raw(QStringLiteral("</figure>\n"));
    }
    html.raw(QStringLiteral("</div>\n"));
    // Speaks up only for a side that is there but has no parsed text; a side where the level is
    // absent is passed over in silence.
    for (const auto &[side, version] : {std::pair{"Before", &review.before}, std::pair{"After", &review.after}})
        if (version->present && !version->text)
            html.element("p", QLatin1String(side) + QStringLiteral(" cannot be read: ") + version->unreadable);
    _write_findings(html, "new", "New findings", review.new_findings);
    _write_findings(html, "fixed", "Fixed findings", review.fixed_findings);
    _write_findings(html, "kept", "Kept findings", review.kept_findings);
    if (review.new_findings.empty() && review.fixed_findings.empty() && review.kept_findings.empty())
        html.element("p", QStringLiteral("check finds nothing on either side."), " class=\"muted\"");
    html.raw(QStringLiteral("</section>\n"));
}

void _write_other(Html &html, const ChangedFile &file)
{
    html.element("h3", readable(file.path()));
    html.element("p", _status(file));
    for (const auto &[side, what] : {std::pair{"before", &file.before}, std::pair{"after", &file.after}})
        if (what->exists && !what->bytes)
            html.element("p", QStringLiteral("The %1 side is not shown: %2").arg(QLatin1String(side), what->unread));
    // A side without bytes does not count against being text, so an added or deleted text file
    // still gets its change shown. One binary side is enough to leave the change out.
    const bool text = (!file.before.bytes || looks_like_text(*file.before.bytes))
        && (!file.after.bytes || looks_like_text(*file.after.bytes));
    if (!text) {
        html.element("p", QStringLiteral("A binary file."));
        return;
    }
    // A '~' line becomes a lone ellipsis and its text is not used; any other becomes its kind, a
    // space and the text, such as "+ abc". Since readable() spells out line breaks, each
    // ChangeLine stays on one line of the pre block.
    QString change;
    for (const ChangeLine &line : text_change(file.before.bytes, file.after.bytes))
        change += line.kind == '~' ? QStringLiteral("\u2026\n")
                                   : QString(QLatin1Char(line.kind)) + QLatin1Char(' ')
                + readable(line.text, Readable::TEXT) + QLatin1Char('\n');
    if (change.isEmpty())
        html.element("p", QStringLiteral("No line changed."), " class=\"muted\"");
    else
        html.element("pre", change);
}

} // namespace

QString readable(const QByteArray &bytes, Readable kind)
{
    QString said;
    said.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        // ASCII is settled byte by byte here, so _utf8_at() sees only bytes from 0x80 up. In a
        // name a real line feed becomes \n while a backslash followed by n becomes \\n, which
        // keeps the two apart.
        const uchar c = uchar(bytes[i]);
        if (c < 0x80) {
            ++i;
            if (c == '\n')
                said += QStringLiteral("\\n");
            else if (c == '\r')
                said += QStringLiteral("\\r");
            else if (c == '\t' && kind == Readable::NAME)
                said += QStringLiteral("\\t");
            else if (c == '\\' && kind == Readable::NAME)
                said += QStringLiteral("\\\\");
            else if ((c < 0x20 && c != '\t') || c == 0x7f)
                said += QStringLiteral("\\x") + _hex(c, 2);
            else
                said += QLatin1Char(char(c));
            continue;
        }
        char32_t code = 0;
        const int length = _utf8_at(bytes, i, &code);
        if (length == 0) {
            // Only one byte is consumed on failure, so decoding picks up again at the next one: C3
            // 28 gives \xC3 and then an ordinary "(".
            said += QStringLiteral("\\x") + _hex(c, 2);
            ++i;
            continue;
        }
        if (_turns_text(code))
            said += QStringLiteral("\\u{") + _hex(uint(code), 4) + QLatin1Char('}');
        else
            said += QString::fromUcs4(&code, 1);
        // Moves past the whole sequence; stepping by one would report its continuation bytes as
        // invalid.
        i += length;
    }
    return said;
}

QString html_escaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    // One pass over the input, so the ampersands of entities just written are not escaped again:
    // "a<b" becomes "a&lt;b". Surrogate halves match no case and are copied in order, which keeps
    // characters beyond U+FFFF whole.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QStringLiteral("&amp;");
            break;
        case '<':
            escaped += QStringLiteral("&lt;");
            break;
        case '>':
            escaped += QStringLiteral("&gt;");
            break;
        case '"':
            escaped += QStringLiteral("&quot;");
            break;
        case '\'':
            escaped += QStringLiteral("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

QString markdown_escaped(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // Both tests are needed: Unicode classes |, <, >, `, ~, ^, $, + and = as symbols, not
        // punctuation, and an unescaped | would end a table cell. "a|b.c" becomes "a\|b\.c".
        if (c.unicode() < 0x80 && (c.isPunct() || c.isSymbol()))
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}

bool any_worse(const ReviewPage &page)
{
    return std::any_of(page.levels.begin(), page.levels.end(),
                       [](const ReviewedLevel &level) { return level.review.worse; });
}

QByteArray review_page_html(const ReviewPage &page)
{
    // The policy's hash is taken over exactly the bytes later put between the style tags, so not
    // even a newline may be added on one side alone, or browsers would drop the sheet. The hash
    // does not cover style attributes, so styling belongs in STYLE.
    const QByteArray style = STYLE;
    // Nothing loads from anywhere, no script runs, no form or frame goes
    // anywhere; pictures come only from the page itself, and its one style
    // sheet only by its hash, so that even text that escaped its escaping
    // could not style the page.
    const QString policy =
        QStringLiteral(
            "default-src 'none'; img-src data:; style-src 'sha256-%1'; "
            "base-uri 'none'; form-action 'none'")
            .arg(QString::fromLatin1(QCryptographicHash::hash(style, QCryptographicHash::Sha256).toBase64()));
    Html html;
    html.raw(QStringLiteral("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"));
    // Comes before the style element because a policy given in a meta tag governs only what
    // follows it. Its text uses single quotes, so it fits the double-quoted attribute unescaped.
    html.raw(QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"%1\">\n").arg(policy));
    html.raw(
        QStringLiteral("<meta name=\"referrer\" content=\"no-referrer\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                       "<meta name=\"color-scheme\" content=\"light dark\">\n"));
    html.element("title", QStringLiteral("Level review: ") + page.range);
    html.raw(QStringLiteral("<style>") + QString::fromUtf8(style) + QStringLiteral("</style>\n</head>\n<body>\n"));
    html.element("h1", QStringLiteral("Level review"));
    html.element("p", QStringLiteral("From %1 to %2 (%3).").arg(page.old_name, page.new_name, page.range));
    _write_summary(html, page);
    // Sections follow the page's own order, not the summary's worse-first order; the anchors tie
    // the two together.
    for (const ReviewedLevel &level : page.levels)
        _write_level(html, page, level);
    if (!page.others.empty()) {
        html.raw(QStringLiteral("<section class=\"others\">\n"));
        html.element("h2", QStringLiteral("Other files under the level patterns"));
        for (const ChangedFile &file : page.others)
            _write_other(html, file);
        html.raw(QStringLiteral("</section>\n"));
    }
    html.raw(QStringLiteral("</body>\n</html>\n"));
    return html.bytes();
}

QByteArray review_summary_markdown(const ReviewPage &page)
{
    QString md = QStringLiteral("## Level review: ") + markdown_escaped(page.range) + QStringLiteral("\n\n");
    md += markdown_escaped(_counts(page)) + QStringLiteral("\n\n");
    if (page.levels.empty()) {
        md += QStringLiteral("No level changed.\n\n");
    } else {
        md += QStringLiteral("| Level | Status | Before \u2192 after | New errors |\n|---|---|---|---|\n");
        for (const ReviewedLevel *level : _summary_order(page)) {
            // The bold marker is added after escaping, as its asterisks would otherwise show up
            // literally.
            const QString name = markdown_escaped(readable(level->file.path()))
                + (level->review.worse ? QStringLiteral(" **(worse)**") : QString());
            md += QStringLiteral("| %1 | %2 | %3 | %4 |\n")
                      .arg(name, markdown_escaped(_status(level->file)), markdown_escaped(_verdicts(level->review)),
                           markdown_escaped(_new_errors(level->review)));
        }
        // The empty line ends the table; without it the next paragraph would be taken for another
        // row.
        md += QLatin1Char('\n');
    }
    if (!page.others.empty())
        md += markdown_escaped(_plural(qsizetype(page.others.size()), "other file", "other files")
                               + QStringLiteral(" under the level patterns changed."))
            + QStringLiteral("\n\n");
    if (page.outside_patterns > 0)
        md += markdown_escaped(_outside(page)) + QStringLiteral("\n\n");
    return md.toUtf8();
}

} // namespace ow::levels
