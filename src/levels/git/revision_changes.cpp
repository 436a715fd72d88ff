#include "revision_changes.h"

#include "command_line.h"
#include "git.h"
#include "level_file.h"
#include "unmerged_level.h"

#include <QFile>

namespace ow::levels {

namespace {

const char *const WORK_TREE_NAME = "the work tree";
const char *const DRIVER_NAME = "razirava";

// What a mode of git's says a side is, when it is no file to read.
QString _not_a_file(const QByteArray &mode)
{
    if (mode == "120000")
        return QStringLiteral("a symbolic link");
    if (mode == "160000")
        return QStringLiteral("a submodule");
    return QStringLiteral("not a file");
}

bool _is_regular_mode(const QByteArray &mode)
{
    return mode == "100644" || mode == "100755";
}

bool _is_null_blob(const QByteArray &blob)
{
    return !blob.isEmpty() && blob.count('0') == blob.size();
}

// A revision as an error line may quote it: whatever it holds stays on the line.
QString _quoted(const QString &revision)
{
    return QLatin1Char('\'') + QString::fromUtf8(printable_file_name(revision)) + QLatin1Char('\'');
}

// The commit `revision` names, or nothing with why in *error.
std::optional<QByteArray> _commit(const QString &revision, QString *error)
{
    // --end-of-options: a revision that starts with '-' is never an option.
    const GitRun run = run_git({QStringLiteral("rev-parse"), QStringLiteral("--verify"), QStringLiteral("--quiet"),
                                QStringLiteral("--end-of-options"), revision + QStringLiteral("^{commit}")});
    if (run.ok())
        return run.out.trimmed();
    *error = run.ran ? QStringLiteral("unknown revision %1").arg(_quoted(revision)) : git_failure(run);
    return std::nullopt;
}

// The folder from the current one up to the top of the work tree ("../../"),
// or nothing with why in *error: also the question that tells that there is
// a repository with a work tree here at all.
std::optional<QByteArray> _up_to_top(QString *error)
{
    const GitRun run = run_git({QStringLiteral("rev-parse"), QStringLiteral("--show-cdup")});
    if (run.ok()) {
        // "../../" from inside the work tree; from outside it (GIT_WORK_TREE
        // elsewhere) the top itself, with no slash after it.
        QByteArray up = run.out.endsWith('\n') ? run.out.chopped(1) : run.out;
        if (!up.isEmpty() && !up.endsWith('/'))
            up += '/';
        return up;
    }
    *error = git_failure(run);
    return std::nullopt;
}

// Marks the files git's `diff` attribute gives to this program; the
// attributes come as `git diff` reads them (the work tree's .gitattributes
// files, the index's, info/attributes, core.attributesFile).
bool _mark_level_patterns(std::vector<RawChange> &changes, const QByteArray &up, QString *error)
{
    QByteArray request;
    for (const RawChange &change : changes)
        for (const FileSide *side : {&change.file.before, &change.file.after})
            if (side->exists)
                request += up + side->path + '\0';
    if (request.isEmpty())
        return true;
    const GitRun run =
        run_git({QStringLiteral("check-attr"), QStringLiteral("-z"), QStringLiteral("--stdin"), QStringLiteral("diff")},
                request);
    if (!run.ok()) {
        *error = git_failure(run);
        return false;
    }
    // "PATH\0diff\0VALUE\0" per path asked, in the order asked.
    const QList<QByteArray> fields = split_nul(run.out);
    qsizetype at = 0;
    for (RawChange &change : changes)
        for (const FileSide *side : {&change.file.before, &change.file.after}) {
            if (!side->exists)
                continue;
            if (at + 2 < fields.size() && fields[at + 2] == DRIVER_NAME)
                change.file.under_level_patterns = true;
            at += 3;
        }
    return true;
}

// Reads one side: a blob through `blobs`, or the work tree's file.
void _read_side(FileSide &side, const QByteArray &blob, BlobReader &blobs, const QByteArray &top, bool *git_failed,
                QString *error)
{
    if (!side.exists || !side.regular)
        return;
    if (_is_null_blob(blob)) {
        side.bytes = read_native_level_bytes(top + '/' + side.path, &side.unread);
        return;
    }
    if (blobs.size(blob) > MAX_LEVEL_FILE_SIZE) {
        side.unread = QStringLiteral("it is larger than 1 MiB, too large to be a level");
        return;
    }
    side.bytes = blobs.read(blob, error);
    if (!side.bytes) {
        *git_failed = true;
        side.unread = *error;
    }
}

} // namespace

std::optional<RevisionRange> parse_revisions(const QStringList &revisions, QString *problem)
{
    RevisionRange range;
    const auto or_head = [](const QString &side) { return side.isEmpty() ? QStringLiteral("HEAD") : side; };
    if (revisions.isEmpty()) {
        range.old_revision = QStringLiteral("HEAD");
        range.text = QStringLiteral("HEAD");
        return range;
    }
    if (revisions.size() == 2) {
        // A path given without '--' after a range would be taken for the
        // second revision, and the error would name the range.
        for (const QString &revision : revisions)
            if (revision.contains(QStringLiteral(".."))) {
                *problem = QStringLiteral("%1 is a range, REVISIONS of its own: give it alone, and paths after '--'")
                               .arg(_quoted(revision));
                return std::nullopt;
            }
        range.old_revision = revisions[0];
        range.new_revision = revisions[1];
        range.text = revisions.join(QLatin1Char(' '));
        if (!range.old_revision.isEmpty() && !range.new_revision.isEmpty())
            return range;
        *problem = QStringLiteral("a revision is empty");
        return std::nullopt;
    }
    if (revisions.size() > 2) {
        *problem = QStringLiteral("at most two REVISIONS before '--' (paths come after it)");
        return std::nullopt;
    }
    const QString &given = revisions.front();
    range.text = given;
    if (given.isEmpty()) {
        *problem = QStringLiteral("a revision is empty");
        return std::nullopt;
    }
    for (const QString &dots : {QStringLiteral("..."), QStringLiteral("..")}) {
        const qsizetype at = given.indexOf(dots);
        if (at < 0)
            continue;
        range.old_revision = or_head(given.left(at));
        range.new_revision = or_head(given.mid(at + dots.size()));
        range.merge_base = dots.size() == 3;
        return range;
    }
    range.old_revision = given;
    return range;
}

std::vector<RawChange> parse_raw_diff(const QByteArray &output)
{
    // ":OLD_MODE NEW_MODE OLD_BLOB NEW_BLOB STATUS\0PATH\0", with a second
    // path after a rename's or a copy's.
    std::vector<RawChange> changes;
    const QList<QByteArray> fields = split_nul(output);
    for (qsizetype i = 0; i < fields.size();) {
        const QList<QByteArray> header = fields[i].mid(1).split(' ');
        if (!fields[i].startsWith(':') || header.size() != 5 || header[4].isEmpty() || i + 1 >= fields.size())
            break;
        RawChange change;
        ChangedFile &file = change.file;
        file.status = header[4].front();
        const bool two_paths = file.status == 'R' || file.status == 'C';
        if (two_paths && i + 2 >= fields.size())
            break;
        if (two_paths)
            file.similarity = header[4].mid(1).toInt();
        file.before.path = fields[i + 1];
        file.after.path = fields[two_paths ? i + 2 : i + 1];
        file.before.exists = file.status != 'A';
        file.after.exists = file.status != 'D';
        file.before.regular = _is_regular_mode(header[0]);
        file.after.regular = _is_regular_mode(header[1]);
        if (!file.before.regular)
            file.before.unread = _not_a_file(header[0]);
        if (!file.after.regular)
            file.after.unread = _not_a_file(header[1]);
        change.old_blob = header[2];
        change.new_blob = header[3];
        changes.push_back(change);
        i += two_paths ? 3 : 2;
    }
    return changes;
}

std::optional<RevisionChanges> read_revision_changes(const RevisionRange &range, const QStringList &paths,
                                                     QString *error)
{
    const std::optional<QByteArray> up = _up_to_top(error);
    if (!up)
        return std::nullopt;
    std::optional<QByteArray> old_commit = _commit(range.old_revision, error);
    if (!old_commit)
        return std::nullopt;
    std::optional<QByteArray> new_commit;
    if (!range.new_revision.isEmpty() && !(new_commit = _commit(range.new_revision, error)))
        return std::nullopt;
    RevisionChanges result;
    result.old_name = range.old_revision;
    result.new_name = range.new_revision.isEmpty() ? QLatin1String(WORK_TREE_NAME) : range.new_revision;
    if (range.merge_base) {
        const GitRun base =
            run_git({QStringLiteral("merge-base"), QString::fromLatin1(*old_commit), QString::fromLatin1(*new_commit)});
        if (!base.ok()) {
            *error = base.ran ? QStringLiteral(
                                    "%1 and %2 have no merge base (a shallow clone has none: fetch "
                                    "the whole history)")
                                    .arg(_quoted(range.old_revision), _quoted(range.new_revision))
                              : git_failure(base);
            return std::nullopt;
        }
        old_commit = base.out.trimmed();
        result.old_name = QStringLiteral("the merge base of %1 and %2").arg(range.old_revision, range.new_revision);
    }

    // Whatever the config says (core.abbrev, diff.external, diff.relative,
    // color.diff): whole blob names, paths from the top, nothing run.
    // Against the work tree git would hash each changed file through the
    // clean filter the config names: someone's program, run by a review.
    QStringList diff;
    if (!new_commit) {
        const std::optional<QStringList> no_filters = without_filters(error);
        if (!no_filters)
            return std::nullopt;
        diff = *no_filters;
    }
    diff << QStringList{
        QStringLiteral("diff"),       QStringLiteral("--raw"),         QStringLiteral("-z"),
        QStringLiteral("-M"),         QStringLiteral("--no-abbrev"),   QStringLiteral("--no-ext-diff"),
        QStringLiteral("--no-color"), QStringLiteral("--no-relative"), QString::fromLatin1(*old_commit)};
    if (new_commit)
        diff << QString::fromLatin1(*new_commit);
    diff << QStringLiteral("--") << paths;
    const GitRun listed = run_git(diff);
    if (!listed.ok()) {
        *error = git_failure(listed);
        return std::nullopt;
    }
    std::vector<RawChange> changes = parse_raw_diff(listed.out);
    if (!_mark_level_patterns(changes, *up, error))
        return std::nullopt;

    QList<QByteArray> blobs_wanted;
    for (const RawChange &change : changes)
        if (change.file.under_level_patterns)
            for (const QByteArray &blob : {change.old_blob, change.new_blob})
                if (!_is_null_blob(blob))
                    blobs_wanted << blob;
    BlobReader blobs;
    if (!blobs.size_up(blobs_wanted, error))
        return std::nullopt;
    // Only the work tree's files are read beside git, from its top.
    QByteArray top;
    if (!new_commit) {
        const GitRun shown = run_git({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
        if (!shown.ok()) {
            *error = git_failure(shown);
            return std::nullopt;
        }
        top = shown.out.endsWith('\n') ? shown.out.chopped(1) : shown.out;
    }
    for (RawChange &change : changes) {
        if (change.file.under_level_patterns) {
            bool git_failed = false;
            _read_side(change.file.before, change.old_blob, blobs, top, &git_failed, error);
            _read_side(change.file.after, change.new_blob, blobs, top, &git_failed, error);
            if (git_failed)
                return std::nullopt;
        }
        result.files.push_back(std::move(change.file));
    }
    return result;
}

} // namespace ow::levels
