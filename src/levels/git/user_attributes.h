#pragma once
// The user's own attributes file, which git reads beside every repository's
// .gitattributes: the name git finds for it (core.attributesFile, from
// whichever config file sets it, an included one too; else the XDG default),
// and the file that name leads to. Git follows a symbolic link here, as
// dotfile managers (stow and others) make them: the file is the user's own,
// not something a clone brought, so unlike a repository's .gitattributes it
// is read, and written, through the link.

#include <QList>
#include <QString>

#include <optional>

namespace ow::levels {

struct UserAttributes {
    // The file as git names it; empty when git reads none (core.attributesFile
    // set to an empty value).
    QString path;
    // Where core.attributesFile was set, as git says it ("file:/home/me/.gitconfig"),
    // or empty for the default.
    QString origin;
};

// The user's attributes file for every repository, as the system and global
// config files say (those `git config --global` writes beside), for a set-up
// that reaches them all: nothing, with why in *error, when git cannot say or
// names no one file for all of them (a relative name, which git takes from
// the top of whichever work tree it works in).
std::optional<UserAttributes> user_attributes_for_every_repository(QString *error);

// A core.attributesFile that a config file included under a condition
// (includeIf) sets: git reads that file, not the one for every other
// repository, where the condition holds.
struct ConditionalAttributes {
    QString condition; // as the config spells it: "gitdir:~/work/"
    QString included;  // the config file included
    QString path;      // the attributes file it names, empty for none
};

// Those that the system and global config files include, whether or not
// their condition holds here; none where git cannot say.
QList<ConditionalAttributes> conditional_user_attributes();

// The user's attributes file as git reads it in the work tree whose top is
// `top`: every config file git reads there, a relative name taken from `top`.
std::optional<UserAttributes> user_attributes_in(const QString &top, QString *error);

// The name at the end of the symbolic links at `path` (`path` itself when it
// is no link), whether or not a file is there yet; nothing, with why in
// *error, when the links go round or go on too long.
std::optional<QString> followed_links(const QString &path, QString *error);

} // namespace ow::levels
