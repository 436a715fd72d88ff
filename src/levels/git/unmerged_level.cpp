/*
 * Finds which of the files given to a command are unmerged in git's index, and merges the versions
 * the index holds for them. unmerged_arguments groups the files by repository and asks git once
 * per repository; parse_unmerged turns the answer into one entry per path with up to three blobs,
 * and each entry is tied to the argument it came from. A BlobReader then gives blob sizes from one
 * batch run and contents from a git process that stays open between reads. merge_stages puts these
 * together for one file: it rules out sides that cannot be merged, reads the versions through the
 * reader and merges them as levels. size_up comes before merge_stages, which checks each blob's
 * size before it reads the blob.
 */
#include "unmerged_level.h"

#include "command_line.h"
#include "git.h"
#include "level_file.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiHash>

#include <algorithm>

namespace ow::levels {

namespace {

const char *const REGULAR_FILE_MODES[] = {"100644", "100755"};

// The files to look up in one repository, and the folder git is asked from.
struct Repository {
    // Empty when GIT_DIR is set, so that git runs in the current folder.
    QString folder;
    // Indexes into the argument list, in ascending order.
    QList<int> places;
};

// The places must not be empty: the first one is named in the message and the rest are only
// counted, hence the minus one.
QByteArray _skipped(const QStringList &arguments, const QList<int> &places, const QString &why)
{
    return skipped_lookup(arguments[places.front()], why, int(places.size()) - 1);
}

} // namespace

// With two others, a level a.txt gives "a.txt and 2 other files: the conflict lookup in git was
// skipped: ..."; with none, the name stands alone.
QByteArray skipped_lookup(const QString &argument, const QString &why, int others)
{
    QByteArray named = printable_file_name(argument);
    if (others > 0)
        named += " and " + QByteArray::number(others) + (others == 1 ? " other file" : " other files");
    return named + ": the conflict lookup in git was skipped: " + why.toUtf8();
}

UnmergedArguments unmerged_arguments(const QStringList &arguments)
{
    UnmergedArguments result;
    // With GIT_DIR, git asks that repository whatever the folder, as it
    // would for a command the user typed.
    const bool git_dir = qEnvironmentVariableIsSet("GIT_DIR");
    std::vector<Repository> repositories;
    // Holds indexes and not pointers, because the vector may move its elements as it grows.
    QHash<QString, std::size_t> by_top;
    QHash<QString, QString> top_of_folder;
    // A multi-hash, since one file may be named twice, directly or through a link, and each of its
    // places must get the result.
    QMultiHash<QString, int> named; // by the real path
    for (int place = 0; place < arguments.size(); ++place) {
        const QString real = real_path(arguments[place]);
        const QString folder = QFileInfo(real).path();
        QString top;
        if (!git_dir) {
            auto known = top_of_folder.constFind(folder);
            if (known == top_of_folder.constEnd())
                known = top_of_folder.insert(folder, repository_top(folder));
            // A file outside every repository cannot be unmerged, so it is left out without a
            // skipped line.
            if (known->isEmpty())
                continue;
            top = *known;
        }
        named.insert(real, place);
        // Under GIT_DIR the top stays empty, so all files share one entry and git is asked once.
        auto at = by_top.constFind(top);
        if (at == by_top.constEnd()) {
            at = by_top.insert(top, repositories.size());
            // Git is asked from the folder of the first file found in the repository, not from its
            // top, and the paths it prints are resolved against that same folder below.
            repositories.push_back({git_dir ? QString() : folder, {}});
        }
        repositories[*at].places << place;
    }

    QString hung;
    for (const Repository &repository : repositories) {
        if (!hung.isEmpty()) {
            result.skipped << _skipped(arguments, repository.places, hung);
            continue;
        }
        // Every unmerged path of the work tree (few, even in a large merge)
        // rather than the names, which could be more than a command line
        // holds; git prints them from the folder it runs in.
        const GitRun git = run_git({QStringLiteral("ls-files"), QStringLiteral("-u"), QStringLiteral("-z"),
                                    QStringLiteral("--"), QStringLiteral(":/")},
                                   {}, repository.folder);
        if (!git.ok()) {
            // A stray .git that is no repository: git's answer is that no
            // work tree holds the files.
            if (git.ran && git.err.contains("not a git repository"))
                continue;
            // Only a timeout carries over: the remaining repositories are then skipped without a
            // wait for each. Any other failure skips this repository alone.
            if (git.timed_out)
                hung = git_failure(git);
            result.skipped << _skipped(arguments, repository.places, git_failure(git));
            continue;
        }
        const QDir asked(repository.folder.isEmpty() ? QDir::currentPath() : repository.folder);
        for (UnmergedFile &file : parse_unmerged(git.out)) {
            file.folder = repository.folder;
            // Asked from /r/a, git prints "../b/x", which becomes /r/a/../b/x and then /r/b/x, the
            // form real_path gave the argument. The two are compared as text, so both must be
            // absolute and clean.
            const QList<int> places =
                named.values(QDir::cleanPath(asked.absoluteFilePath(file_name_argument(file.path))));
            for (const int place : places)
                result.files.emplace_back(place, file);
        }
    }
    // The files were gathered by repository and in git's order; callers get them in the order of
    // the arguments.
    std::sort(result.files.begin(), result.files.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return result;
}

// An entry reads "MODE BLOB STAGE", a tab, then the path; the split is at the first tab, so a path
// may hold spaces or further tabs.
std::vector<UnmergedFile> parse_unmerged(const QByteArray &output)
{
    std::vector<UnmergedFile> files;
    for (const QByteArray &entry : split_nul(output)) {
        const qsizetype tab = entry.indexOf('\t');
        const QList<QByteArray> fields = entry.left(tab).split(' ');
        if (tab < 0 || fields.size() != 3)
            continue;
        const QByteArray path = entry.mid(tab + 1);
        const int stage = fields[2].toInt();
        if (stage < 1 || stage > 3)
            continue;
        // Comparing with the last file is enough because git lists the stages of one path next to
        // each other.
        if (files.empty() || files.back().path != path)
            files.push_back({path, {}, true});
        // Stages 1, 2 and 3 (base, ours, theirs) go to indexes 0, 1 and 2. A stage git does not
        // list leaves its blob empty, which merge_stages reads as a side that lacks the file.
        files.back().blobs[stage - 1] = fields[1];
        files.back().regular =
            files.back().regular && (fields[0] == REGULAR_FILE_MODES[0] || fields[0] == REGULAR_FILE_MODES[1]);
    }
    return files;
}

// Closing the input ends the batch run; a git that still does not exit in time is killed, and the
// last wait lets the process end before its object goes.
BlobReader::~BlobReader()
{
    if (!_git)
        return;
    _git->closeWriteChannel();
    if (!_git->waitForFinished(GIT_LOOKUP_TIME_LIMIT_MS))
        _git->kill();
    _git->waitForFinished();
}

bool BlobReader::size_up(const std::vector<UnmergedFile> &files, QString *error)
{
    QList<QByteArray> blobs;
    for (const UnmergedFile &file : files)
        for (const QByteArray &blob : file.blobs)
            blobs << blob;
    return size_up(blobs, error);
}

bool BlobReader::size_up(const QList<QByteArray> &blobs, QString *error)
{
    // "SHA TYPE SIZE\n" per blob asked for ("SHA missing\n" for none).
    QByteArray request;
    for (const QByteArray &blob : blobs)
        if (!blob.isEmpty() && !_sizes.contains(blob)) {
            request += blob + '\n';
            // Entered before git answers, so that a blob listed twice is asked for once. One that
            // git calls missing has a two-field line and keeps the -1.
            _sizes.insert(blob, -1);
        }
    if (request.isEmpty())
        return true;
    const GitRun sizes = run_git({QStringLiteral("cat-file"), QStringLiteral("--batch-check")}, request, _folder);
    if (!sizes.ok()) {
        *error = git_failure(sizes);
        return false;
    }
    for (const QByteArray &line : sizes.out.split('\n')) {
        const QList<QByteArray> header = line.split(' ');
        if (header.size() == 3)
            _sizes.insert(header[0], header[2].toLongLong());
    }
    return true;
}

// Asks for one blob at a time and takes its whole answer out of _held, so that the next answer
// starts at the front. Git is started on the first read and kept for later ones.
std::optional<QByteArray> BlobReader::read(const QByteArray &blob, QString *error)
{
    // Once git has hung or stopped, each later read fails at once with the same reason.
    if (!_failure.isEmpty()) {
        *error = _failure;
        return std::nullopt;
    }
    if (!_git) {
        _git = start_git({QStringLiteral("cat-file"), QStringLiteral("--batch")}, _folder, error);
        if (!_git)
            return std::nullopt;
    }
    // "SHA TYPE SIZE\nCONTENT\n", or "SHA missing\n".
    _git->write(blob + '\n');
    qsizetype header_end = -1;
    qint64 size = -1;
    for (;;) {
        if (header_end < 0 && (header_end = _held.indexOf('\n')) >= 0) {
            const QList<QByteArray> header = _held.left(header_end).split(' ');
            if (header.size() != 3 || header[0] != blob) {
                *error = QStringLiteral("git cat-file did not give version %1").arg(QString::fromLatin1(blob));
                // Dropping the line keeps the reader usable: a missing version fails this read
                // alone.
                _held.remove(0, header_end + 1);
                return std::nullopt;
            }
            size = header[2].toLongLong();
        }
        // For "abc blob 5" and the content "hello", header_end is 10 and the answer is complete at
        // 17 bytes: the header, its newline, five bytes and the closing newline.
        if (header_end >= 0 && _held.size() >= header_end + 1 + size + 1) {
            const QByteArray content = _held.mid(header_end + 1, size);
            _held.remove(0, header_end + 1 + size + 1);
            return content;
        }
        // The limit applies to each wait for more output, so a large blob that keeps arriving is
        // not cut off.
        if (!_git->waitForReadyRead(GIT_LOOKUP_TIME_LIMIT_MS)) {
            _failure = _git->state() == QProcess::Running
                ? git_hung(QStringLiteral("cat-file"), GIT_LOOKUP_TIME_LIMIT_MS)
                : QStringLiteral("git cat-file stopped giving the versions from the index");
            // A git that hangs is not waited for again, here or on closing.
            _git->kill();
            _git->waitForFinished();
            *error = _failure;
            return std::nullopt;
        }
        _held += _git->readAllStandardOutput();
    }
}

StagedMerge merge_stages(const UnmergedFile &file, BlobReader &blobs, const QByteArray &work_tree_bytes)
{
    static const char *const SIDES[] = {"the base version", "our version", "their version"};
    StagedMerge result;
    if (!file.regular) {
        result.why_not = QStringLiteral("not a file on every side");
        result.no_level = true;
        return result;
    }
    // A deleted side leaves no_level unset, unlike the case above: there is a conflict over the
    // file, just no two versions to merge.
    if (file.blobs[1].isEmpty() || file.blobs[2].isEmpty()) {
        result.why_not = file.blobs[1].isEmpty() ? QStringLiteral("our side deleted it and theirs changed it")
                                                 : QStringLiteral("their side deleted it and ours changed it");
        return result;
    }
    result.added_on_both = file.blobs[0].isEmpty();
    QByteArray ours_bytes;
    // Each blob is read only when asked for: one past the first version that
    // is no level is never read, nor one too large to be a level at all.
    const VersionGrids versions = version_grids(result.added_on_both, [&](int side) {
        VersionText version;
        if (blobs.size(file.blobs[side]) > MAX_LEVEL_FILE_SIZE) {
            version.why_not = QStringLiteral("it is larger than 1 MiB, too large to be a level");
            return version;
        }
        const std::optional<QByteArray> bytes = blobs.read(file.blobs[side], &version.why_not);
        if (!bytes) {
            // Marks a failure of git, as opposed to bytes that were read but are no level.
            version.unread = true;
            return version;
        }
        if (side == 1)
            ours_bytes = *bytes;
        version.text = decode_level_bytes(*bytes, &version.why_not);
        return version;
    });
    switch (versions.outcome) {
    case VersionGrids::Outcome::UNREAD:
        result.why_not = versions.why_not;
        result.git_failed = true;
        return result;
    case VersionGrids::Outcome::NOT_PLAIN:
        result.why_not = QLatin1String(SIDES[versions.side]) + QStringLiteral(" is not a plain level (")
            + versions.why_not + QLatin1Char(')');
        result.no_level = true;
        return result;
    case VersionGrids::Outcome::CONFLICTED_BASE:
        result.why_not = QStringLiteral(
            "git's base version holds conflict markers itself: the merge bases disagree on the level (a "
            "criss-cross merge), and git merged them line by line into the base; merge the level by hand, "
            "then git add it");
        result.base_conflicted = true;
        return result;
    case VersionGrids::Outcome::PLAIN:
        break;
    }
    // The merged file takes the line ends of the work tree's copy, or of our version when that
    // copy is empty.
    result.merge = merge_level_file(versions, line_end_of(work_tree_bytes.isEmpty() ? ours_bytes : work_tree_bytes));
    result.ours = *versions.grids[1];
    result.theirs = *versions.grids[2];
    return result;
}

} // namespace ow::levels
