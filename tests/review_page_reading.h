#pragma once
// What the review tests read back from a page `review` wrote: each level's
// section (its name, status, verdict and pictures, decoded) and the summary
// table, found by the markup the page writer makes; and a few levels to
// change between commits.

#include "git_repository.h"
#include "level_fixtures.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QRegularExpression>
#include <QString>

#include <utility>

namespace review_reading {

// The text the page's escaping stands for.
inline QString unescaped(QString html)
{
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

struct PagePicture {
    QString caption;
    QString alt;
    QSize shown; // the width and height the page shows it at
    QImage image;
};

struct PageLevel {
    QString name;
    QString status;
    QString verdict;
    bool worse = false;
    QList<PagePicture> pictures;
    // The rules of the findings listed as "new", "fixed" and "kept", in order.
    QMap<QString, QStringList> finding_rules;

    const PagePicture *picture(const QString &caption) const
    {
        for (const PagePicture &picture : pictures)
            if (picture.caption == caption || picture.caption.startsWith(caption + QLatin1Char(',')))
                return &picture;
        return nullptr;
    }
    QStringList captions() const
    {
        QStringList all;
        for (const PagePicture &picture : pictures)
            all << picture.caption.section(QLatin1Char(','), 0, 0);
        return all;
    }
};

// The levels' sections, in the page's order.
inline QList<PageLevel> page_levels(const QByteArray &html)
{
    const QString page = QString::fromUtf8(html);
    static const QRegularExpression section(
        QStringLiteral("<section class=\"level( worse)?\" id=\"level-\\d+\">\\n<h2>(.*?)</h2>\\n<p>(.*?)</p>\\n"
                       "<p class=\"verdict\">(.*?)</p>\\n(.*?)</section>"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression figure(
        QStringLiteral("<figure><img src=\"data:image/png;base64,([A-Za-z0-9+/=]*)\" width=\"(\\d+)\" "
                       "height=\"(\\d+)\" alt=\"([^\"]*)\"><figcaption>([^<]*)</figcaption>\\n?</figure>"));
    QList<PageLevel> levels;
    for (const QRegularExpressionMatch &match : section.globalMatch(page)) {
        PageLevel level;
        level.worse = !match.captured(1).isEmpty();
        level.name = unescaped(match.captured(2));
        level.status = unescaped(match.captured(3).section(QStringLiteral(" \u2014 "), 0, 0));
        level.verdict = unescaped(match.captured(4));
        for (const QRegularExpressionMatch &picture : figure.globalMatch(match.captured(5)))
            level.pictures.append({unescaped(picture.captured(5)), unescaped(picture.captured(4)),
                                   QSize(picture.captured(2).toInt(), picture.captured(3).toInt()),
                                   QImage::fromData(QByteArray::fromBase64(picture.captured(1).toLatin1()), "PNG")});
        static const QRegularExpression list(QStringLiteral("<ul class=\"findings (\\w+)\">\\n(.*?)</ul>"),
                                             QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression rule(QStringLiteral("<li[^>]*>[^<]*\\[([a-z-]+)\\]</li>"));
        for (const QRegularExpressionMatch &found : list.globalMatch(match.captured(5)))
            for (const QRegularExpressionMatch &item : rule.globalMatch(found.captured(2)))
                level.finding_rules[found.captured(1)] << item.captured(1);
        levels.append(level);
    }
    return levels;
}

inline QStringList level_names(const QByteArray &html)
{
    QStringList names;
    for (const PageLevel &level : page_levels(html))
        names << level.name;
    return names;
}

// The names in the summary table's order.
inline QStringList summary_names(const QByteArray &html)
{
    static const QRegularExpression row(
        QStringLiteral("<tr(?: class=\"worse\")?><td><a href=\"#level-\\d+\">([^<]*)</a>"));
    QStringList names;
    for (const QRegularExpressionMatch &match : row.globalMatch(QString::fromUtf8(html)))
        names << unescaped(match.captured(1));
    return names;
}

// Levels that differ in ways the page tells apart: FINISHABLE's run is 6
// moves, LONGER's 10 (a candy more), and BROKEN, BASE's floor with a hole
// under the second candy, strands the bear.
inline QByteArray finishable_level()
{
    return level_file_bytes({QStringLiteral(" P  G  D"), QString(28, QLatin1Char('*'))});
}
inline QByteArray longer_level()
{
    return level_file_bytes({QStringLiteral(" P  G   G  D"), QString(28, QLatin1Char('*'))});
}
inline QByteArray two_candy_level()
{
    return level_file_bytes({QStringLiteral(" P  G  G D"), QString(28, QLatin1Char('*'))});
}
inline QByteArray broken_level()
{
    return level_file_bytes({QStringLiteral(" P  G  G D"), QStringLiteral("****  ") + QString(22, QLatin1Char('*'))});
}

// `rows` rows of bricks, as a level file's lines.
inline QByteArray filled_rows(int rows)
{
    QByteArray text;
    for (int row = 0; row < rows; ++row)
        text += QByteArray(28, '*') + '\n';
    return text;
}

// The attributes git-setup writes, without the drivers' config: review reads
// the attribute and runs no driver.
inline QByteArray level_attributes()
{
    return "*.txt merge=razirava diff=razirava -whitespace\n";
}

} // namespace review_reading
