// Fuzzes the level-text decoder with arbitrary file contents. Besides the
// sanitizers, it checks that:
// - decoding the bytes and decoding the same text as UTF-16 (when the bytes
//   are valid UTF-8) give the same level;
// - the level encodes to 551 bytes that decode to the same level again;
// - the level checks (on valid UTF-8, as the reader hands it over) put every
//   finding about a cell at a character of the file that spells that cell,
//   list findings by place, and report an unreachable candy exactly when
//   Verify Level does, its own among them; cell_positions() puts each cell
//   where the findings do;
// - a text in which git left a conflict has the one conflict-marker finding.

#include "fuzz_check.h"
#include "level_checks.h"
#include "level_text.h"
#include "level_verifier.h"

#include <QStringDecoder>

#include <cstdint>

using namespace ow;

namespace {

// The character at a 1-based line and column, counted as the checks count
// them (LF ends a line, a pair of surrogates is one column); NOWHERE past
// the end of the line.
constexpr char32_t NOWHERE = 0xFFFFFFFF;

char32_t _character_at(QStringView text, int line, int column)
{
    int at_line = 1;
    int at_column = 1;
    for (qsizetype i = 0; i < text.size(); ++i, ++at_column) {
        if (text[i] == QLatin1Char('\n')) {
            ++at_line;
            at_column = 0;
            continue;
        }
        char32_t code = text[i].unicode();
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        }
        if (at_line == line && at_column == column)
            return code;
    }
    return NOWHERE;
}

void _check_findings(QString text)
{
    // As the reader hands the text over.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const Grid grid = decode_grid(QStringView(text));
    const std::vector<LevelFinding> findings = check_level_text(text);
    if (const int marker = conflict_marker_line(text)) {
        require(findings.size() == 1 && findings[0].rule == LevelRule::CONFLICT_MARKER && findings[0].line == marker
                    && findings[0].column == 1,
                "a conflict git left is not the one finding");
        return;
    }
    const CellPositions positions = cell_positions(text);
    bool any_unreachable = false;
    for (std::size_t k = 0; k < findings.size(); ++k) {
        const LevelFinding &f = findings[k];
        require(f.rule != LevelRule::UNREADABLE, "a text found unreadable");
        require((f.line == 0) == (f.column == 0), "a line without a column, or the reverse");
        if (k > 0)
            require(std::make_pair(findings[k - 1].line, findings[k - 1].column) <= std::make_pair(f.line, f.column),
                    "findings out of order");
        require(f.rule != LevelRule::CONFLICT_MARKER, "a conflict marker where git left no conflict");
        if (f.has_cell()) {
            require(f.x < GRID_WIDTH && f.y < GRID_HEIGHT, "a cell outside the grid");
            const TextPosition at = positions.of(f.x, f.y);
            require(at.line == f.line && at.column == f.column, "a finding and cell_positions() disagree");
            require(_character_at(text, f.line, f.column) == char32_t(get_cell_char(grid[f.x][f.y])),
                    "a finding about a cell points at another character");
        } else if (f.has_position()) {
            require(_character_at(text, f.line, f.column) != NOWHERE || f.rule == LevelRule::SHAPE,
                    "a finding points past its line");
        }
        any_unreachable = any_unreachable || f.rule == LevelRule::UNREACHABLE_CANDY;
    }
    // Findings come by place in the file; Verify Level names the first
    // candy column by column, which may be any of them.
    const QString verdict = verify_grid(grid);
    const bool verify_unreachable = verdict.startsWith(QStringLiteral("Can't reach"));
    require(any_unreachable == verify_unreachable, "unreachable candy reported unlike Verify Level");
    bool named_found = !verify_unreachable;
    for (const LevelFinding &f : findings)
        named_found = named_found
            || (f.rule == LevelRule::UNREACHABLE_CANDY
                && verdict == QStringLiteral("Can't reach candy at coordinate %1, %2!").arg(f.x).arg(f.y));
    require(named_found, "the candy Verify Level names is not among the unreachable ones");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const Grid from_bytes = decode_grid(bytes);

    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    if (!utf8.hasError()) {
        require(decode_grid(QStringView(text)) == from_bytes, "UTF-8 bytes and UTF-16 text decode differently");
        _check_findings(text);
    }

    const QByteArray encoded = encode_grid(from_bytes);
    // Written out rather than taken from the encoder's own constants: 19 lines
    // of 28 cells and a line end each, whatever was read.
    require(encoded.size() == 551, "encoded size is not 551 bytes");
    require(decode_grid(QByteArrayView(encoded)) == from_bytes, "encode then decode");
    for (const Column &column : from_bytes)
        for (CellType ct : column)
            require(ct != CellType::ERASER && ct != CellType::INVALID, "a cell holds a tool");
    return 0;
}
