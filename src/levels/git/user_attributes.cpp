#include "user_attributes.h"

#include "git.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifndef Q_OS_WIN
#include <climits>
#include <unistd.h>
#endif

namespace ow::levels {

namespace {

// As many links as the system follows in one name.
constexpr int MAX_LINKS = 40;

struct Setting {
    QByteArray scope;
    QString origin;
    QString value;
};

// Every value of core.attributesFile git reads from `folder`, in git's order
// (the last one counts), with ~ and %(prefix) expanded as git expands them;
// included files answer for the file that includes them.
std::optional<QList<Setting>> _settings(const QString &folder, QString *error)
{
    const GitRun git =
        run_git({QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--includes"),
                 QStringLiteral("--show-scope"), QStringLiteral("--show-origin"), QStringLiteral("--type=path"),
                 QStringLiteral("--get-all"), QStringLiteral("core.attributesFile")},
                {}, folder);
    if (!git.ran || (git.status != 0 && git.status != 1)) { // 1: not set
        *error = git_failure(git);
        return std::nullopt;
    }
    QList<Setting> settings;
    const QList<QByteArray> fields = split_nul(git.out);
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3)
        settings.append({fields[i], QString::fromUtf8(fields[i + 1]), QFile::decodeName(fields[i + 2])});
    return settings;
}

// The default git reads when core.attributesFile is not set.
UserAttributes _default()
{
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    const QString config = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.config") : xdg;
    return {config + QStringLiteral("/git/attributes"), {}};
}

// Where a setting was made, for a message: the file, or what git said.
QString _place(const QString &origin)
{
    return origin.startsWith(QStringLiteral("file:")) ? origin.mid(5) : origin;
}

} // namespace

std::optional<UserAttributes> user_attributes_for_every_repository(QString *error)
{
    const std::optional<QList<Setting>> settings = _settings({}, error);
    if (!settings)
        return std::nullopt;
    // A repository's own config (and a -c of this one run) is that
    // repository's business; these two reach every repository.
    const Setting *last = nullptr;
    for (const Setting &setting : *settings)
        if (setting.scope == "system" || setting.scope == "global")
            last = &setting;
    if (!last)
        return _default();
    if (last->value.isEmpty()) {
        *error = QStringLiteral(
                     "core.attributesFile is empty (set in %1), so git reads no attributes file of yours; set it "
                     "to a file, or unset it for the default")
                     .arg(_place(last->origin));
        return std::nullopt;
    }
    if (QDir::isRelativePath(last->value)) {
        *error = QStringLiteral(
                     "core.attributesFile is '%1' (set in %2), a relative path, which git takes from the top of "
                     "whichever work tree it works in: no one file for every repository; set it to an absolute "
                     "path or one that starts with ~/")
                     .arg(last->value, _place(last->origin));
        return std::nullopt;
    }
    return UserAttributes{QDir::cleanPath(last->value), last->origin};
}

QList<ConditionalAttributes> conditional_user_attributes()
{
    // "SCOPE\0ORIGIN\0includeif.CONDITION.path\nFILE\0" for each include.
    const GitRun includes = run_git({QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--show-scope"),
                                     QStringLiteral("--show-origin"), QStringLiteral("--type=path"),
                                     QStringLiteral("--get-regexp"), QStringLiteral("^includeif\\..*\\.path$")},
                                    {}, QDir::rootPath());
    QList<ConditionalAttributes> found;
    if (!includes.ok())
        return found;
    const QByteArray prefix = "includeif.";
    const QByteArray suffix = ".path";
    const QList<QByteArray> fields = split_nul(includes.out);
    for (qsizetype i = 0; i + 2 < fields.size(); i += 3) {
        const qsizetype newline = fields[i + 2].indexOf('\n');
        const QByteArray key = fields[i + 2].left(newline);
        if ((fields[i] != "system" && fields[i] != "global") || newline < 0
            || key.size() <= prefix.size() + suffix.size())
            continue;
        QString included = QFile::decodeName(fields[i + 2].mid(newline + 1));
        // A relative include is taken from the folder of the file that includes it.
        if (QDir::isRelativePath(included))
            included = QFileInfo(_place(QString::fromUtf8(fields[i + 1]))).dir().filePath(included);
        const GitRun set = run_git({QStringLiteral("config"), QStringLiteral("-z"), QStringLiteral("--file"), included,
                                    QStringLiteral("--includes"), QStringLiteral("--type=path"),
                                    QStringLiteral("--get-all"), QStringLiteral("core.attributesFile")},
                                   {}, QDir::rootPath());
        const QList<QByteArray> values = split_nul(set.out);
        if (!set.ok() || values.isEmpty())
            continue;
        const QByteArray condition = key.mid(prefix.size(), key.size() - prefix.size() - suffix.size());
        found.append({QString::fromUtf8(condition), QDir::cleanPath(included),
                      QDir::cleanPath(QFile::decodeName(values.last()))});
    }
    return found;
}

std::optional<UserAttributes> user_attributes_in(const QString &top, QString *error)
{
    const std::optional<QList<Setting>> settings = _settings(top, error);
    if (!settings)
        return std::nullopt;
    if (settings->isEmpty())
        return _default();
    const Setting &last = settings->last();
    if (last.value.isEmpty())
        return UserAttributes{{}, last.origin};
    // Git works from the top of the work tree, whatever folder it was started in.
    return UserAttributes{QDir::cleanPath(QDir(top).absoluteFilePath(last.value)), last.origin};
}

std::optional<QString> followed_links(const QString &path, QString *error)
{
    QString at = path;
    for (int links = 0; links <= MAX_LINKS; ++links) {
#ifdef Q_OS_WIN
        const QFileInfo info(at);
        if (!info.isSymLink())
            return at;
        const QString target = info.symLinkTarget();
#else
        char bytes[PATH_MAX];
        const ssize_t size = ::readlink(QFile::encodeName(at).constData(), bytes, sizeof bytes);
        // Not a link, or nothing there: this is the name. Anything else
        // (no permission) comes up when the file is read.
        if (size < 0)
            return at;
        if (size_t(size) >= sizeof bytes) {
            *error = QStringLiteral("%1 is a symbolic link to a name too long to follow").arg(at);
            return std::nullopt;
        }
        const QString target = QFile::decodeName(QByteArray(bytes, qsizetype(size)));
#endif
        // A relative link is taken from the folder it is in.
        at = QDir::isAbsolutePath(target) ? target : QFileInfo(at).path() + QLatin1Char('/') + target;
    }
    *error = QStringLiteral("%1 leads through more than %2 symbolic links").arg(path).arg(MAX_LINKS);
    return std::nullopt;
}

} // namespace ow::levels
