/*
 * Turns a list of level files into a report, a summary line and an exit status. Options are
 * validated before anything is written, then git is asked which of the files are unmerged and the
 * blobs of each repository are sized in one go. Each file is then read once; its bytes serve the
 * merge of its staged versions and its text serves the level checks. Findings stream straight to
 * the report writer, while conflicts are kept back until that writer has finished. Both feed one
 * tally, from which the summary and the exit status are taken.
 */
#include "check_command.h"

#include "report_writer.h"
#include "level_argument.h"
#include "level_checks.h"
#include "output_stream.h"
#include "unmerged_level.h"

#include <QSet>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace ow::levels {

namespace {

// Three separate texts, divided by the commas between the literals. They promise behaviour that
// run_check has to keep, such as conflicts going to standard error for a format other than lines
// and exit status 2 for an unreadable file even when its finding is ignored, so change both
// together.
const CommandHelp CHECK_HELP{
    "Reads each level FILE as the level editor's Open does and reports what is\n"
    "wrong with it, one finding per line:\n"
    "\n"
    "  FILE:LINE:COLUMN: SEVERITY: MESSAGE [RULE]\n"
    "  FILE: SEVERITY: MESSAGE [RULE]          (about the whole file)\n",
    "A FILE that git holds as unmerged (a merge, rebase or cherry-pick stopped\n"
    "on it, until 'git add') is also merged from the three versions in git's\n"
    "index, and each cell still in conflict is listed after the findings, as the\n"
    "merge listed it:\n"
    "\n"
    "  FILE:LINE:COLUMN: error: (X, Y) was changed on both sides: ... [merge-conflict]\n"
    "\n"
    "(on standard error with a --format other than lines), whatever the file\n"
    "holds by then. Fix those cells, then 'git add FILE'. Git is asked in the\n"
    "repository that holds FILE (a submodule's, a second worktree's), runs\n"
    "nothing that repository's config names, and is given 10 seconds; when it\n"
    "cannot tell, standard error says the conflict lookup was skipped and why.\n",
    "The rules are described in razirava-levels(1). A file that cannot be read\n"
    "makes the exit status 2 even when its finding is ignored, and is then named\n"
    "on standard error.\n"};

// Running totals over the whole run, read once at the end for the summary and the exit status.
struct Tally {
    // Counts a file before it is read, so unreadable ones are included.
    int files = 0;
    // Findings of severity ERROR that were not ignored, plus the cells still in conflict.
    int errors = 0;
    int warnings = 0;
    // Kept apart from errors because it forces exit status 2 even when the finding itself is
    // ignored.
    bool unreadable = false;
};

// Joins a count and its noun: 1 gives "1 file", while 0 and 2 give "0 files" and "2 files".
QString _plural(int n, const char *one, const char *many)
{
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? one : many);
}

} // namespace

int run_check(const CommandCall &call)
{
    CommandOptions options(call, CHECK_HELP);
    const QCommandLineOption &format_option = options.option("format", QStringLiteral("lines"));
    const QCommandLineOption &json_option = options.option("json");
    const QCommandLineOption &quiet_option = options.option("quiet");
    const QCommandLineOption &ignore_option = options.option("ignore");
    // A value here means the run is already over, and it is the exit status to return; the option
    // values are read only after this point.
    if (const std::optional<int> done = options.parse())
        return *done;
    const QStringList files = options.operands();
    if (files.isEmpty())
        return options.usage_error(QStringLiteral("no FILE to check"));
    // The last --format counts, as the last of any option does in most tools.
    const QString format_name = options.value(format_option);
    // Empty for a name that is no format. The check just below returns in that case, which is what
    // makes the later uses of *format valid.
    const std::optional<ReportFormat> format = report_format(format_name);
    if (!format) {
        QStringList known;
        for (const ReportFormat each : REPORT_FORMATS)
            known << QLatin1String(report_format_name(each));
        return options.usage_error(
            QStringLiteral("unknown format '%1' (one of %2)").arg(format_name, known.join(QStringLiteral(", "))));
    }
    // is_set tells a typed --format from the default "lines"; without it a plain --json would be
    // refused as clashing with that default. --json together with --format json asks for the same
    // thing twice and passes.
    if (options.is_set(json_option) && options.is_set(format_option) && format != ReportFormat::JSON)
        return options.usage_error(QStringLiteral("--json and --format %1 ask for two formats").arg(format_name));
    // One flag per rule, indexed by the numeric value of LevelRule, so those values must stay
    // below the number of rows in level_rules().
    std::vector<bool> ignored(level_rules().size());
    // Repeated options and comma lists add up: "--ignore A,B --ignore C" marks three rules. Names
    // are looked up exactly as split, so a blank after a comma stays part of the name.
    for (const QString &list : options.values(ignore_option))
        for (const QString &name : list.split(QLatin1Char(','))) {
            const std::optional<LevelRule> rule = rule_named(name);
            if (!rule) {
                QStringList known;
                for (const RuleDescriptor &row : level_rules())
                    known << QLatin1String(row.name);
                return options.usage_error(
                    QStringLiteral("unknown rule '%1' (one of %2)").arg(name, known.join(QStringLiteral(", "))));
            }
            ignored[std::size_t(*rule)] = true;
        }

    Tally tally;
    // Made only after the options have passed, so a usage error never leaves a half-begun report.
    // With a plain --json, *format still holds the default lines, hence the choice here.
    const std::unique_ptr<ReportWriter> report =
        make_report_writer(options.is_set(json_option) ? ReportFormat::JSON : *format, call.out);
    // Each file git holds as unmerged, with the merge of its versions in the
    // index, listed once the findings are written. Git trouble leaves the
    // files to the checks alone, which need no git, and is said on standard
    // error, so that nobody takes a skipped lookup for no conflict.
    const UnmergedArguments unmerged = unmerged_arguments(files);
    for (const QByteArray &line : unmerged.skipped)
        report_error(call, line);
    std::vector<std::pair<LevelArgument, LevelFileMerge>> conflicts;
    // The versions in each repository's index, by the folder git was asked in.
    std::map<QString, BlobReader> blobs;
    // Folders whose blobs could not be sized. Their files skip the merge below but are still
    // checked as levels.
    QSet<QString> unsized;
    for (const auto &[place, file] : unmerged.files) {
        // The reader is entered into the map even when sizing fails, so this also keeps a failing
        // folder from being tried and reported again for its next file.
        if (blobs.count(file.folder) > 0)
            continue;
        // Gathers the unmerged files of this folder so that a single size_up call covers them
        // together.
        std::vector<UnmergedFile> each;
        for (const auto &[other_place, other] : unmerged.files)
            if (other.folder == file.folder)
                each.push_back(other);
        QString error;
        if (!blobs.try_emplace(file.folder, file.folder).first->second.size_up(each, &error)) {
            unsized.insert(file.folder);
            // Names the first file met in the folder and passes on how many others share the
            // trouble: with three unmerged files there, the last argument is 2.
            report_error(call, skipped_lookup(files[place], error, int(each.size()) - 1));
        }
    }
    // Walks the unmerged entries in step with the files. This relies on the entries being in
    // ascending order of place; one out of order would stop the walk and leave the later ones
    // unmerged.
    auto next_unmerged = unmerged.files.begin();
    for (int place = 0; place < files.size(); ++place) {
        const QString &file = files[place];
        ++tally.files;
        const LevelArgument level = read_level_argument(file);
        // A loop rather than a single test, so that several entries with the same place are each
        // handled before the walk moves on.
        for (; next_unmerged != unmerged.files.end() && next_unmerged->first == place; ++next_unmerged) {
            const UnmergedFile &staged = next_unmerged->second;
            if (unsized.contains(staged.folder))
                continue;
            const StagedMerge merge = merge_stages(staged, blobs.at(staged.folder), level.bytes);
            if (merge.git_failed)
                report_error(call, skipped_lookup(file, merge.why_not));
            // A clean merge adds nothing, even though git still holds the file as unmerged.
            // Otherwise each conflict counts as an error, so a file without findings can still
            // make the exit status 1.
            if (merge.merge && !merge.merge->merge.clean()) {
                tally.errors += merge.merge->conflicts();
                conflicts.emplace_back(merged_file_name(file), *merge.merge);
            }
        }
        report->begin_file(level);
        // The sink that receives findings as check_level_text produces them. An ignored one is
        // dropped before it is counted, so it reaches neither the report, the summary nor the exit
        // status.
        const auto add = [&](const LevelFinding &finding) {
            if (ignored[std::size_t(finding.rule)])
                return;
            ++(finding.severity() == Severity::ERROR ? tally.errors : tally.warnings);
            report->add(level, finding);
        };
        // Without text there is nothing to check, so the file gets one unreadable finding in place
        // of the level checks and the run goes on to the next file.
        if (!level.text) {
            tally.unreadable = true;
            // The exit status says a file could not be read even when its
            // finding is left out of the report, so a line still names it.
            if (ignored[std::size_t(LevelRule::UNREADABLE)])
                report_error(call, level_refusal(level, ConflictedLevel::READ));
            add(unreadable_finding(level.error));
            continue;
        }
        check_level_text(*level.text, add);
    }
    // The report has to be complete before the conflicts are written, since in the lines format
    // both go to the same stream.
    bool written = report->finish();
    if (!written)
        report_unwritten(call, "the report", report->error());
    // Repeats the --json test because *format alone would still say lines. For the other formats
    // the conflicts go to standard error, so that plain lines do not follow a JSON or similar
    // document on standard output.
    const bool lines = *format == ReportFormat::LINES && !options.is_set(json_option);
    for (const auto &[level, merge] : conflicts) {
        QString error;
        if (!report_conflicts(merge, level, lines ? call.out : call.err, &error)) {
            // If the report already failed, that was said above, so a second failure is not
            // reported again. Either way the remaining conflicts are dropped.
            if (written)
                report_unwritten(call, "the report", error);
            written = false;
            break;
        }
    }

    // --quiet silences just this line; error messages and the exit status are unaffected. One file
    // with two errors reads "1 file, 2 errors, 0 warnings".
    if (!options.is_set(quiet_option))
        call.err.write((_plural(tally.files, "file", "files") + QStringLiteral(", ")
                        + _plural(tally.errors, "error", "errors") + QStringLiteral(", ")
                        + _plural(tally.warnings, "warning", "warnings") + QLatin1Char('\n'))
                           .toUtf8());
    // Tested before the error count, so status 2 wins over 1: a run with one unreadable file and
    // one faulty level returns 2.
    if (tally.unreadable || !written)
        return 2;
    return tally.errors > 0 ? 1 : 0;
}

} // namespace ow::levels
