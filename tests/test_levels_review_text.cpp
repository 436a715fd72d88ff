// The words of the review page, byte by byte: a name shown readably whatever
// bytes it holds (UTF-8 as it is; a byte that is not, and any character that
// ends a line or turns text around, as an escape), escaped for HTML and for a
// Markdown table; and the lines a file that is no level changed.

#include "review_page.h"
#include "text_change.h"

#include <QRandomGenerator>
#include <QTest>

using namespace ow::levels;

class TestLevelsReviewText : public QObject
{
    Q_OBJECT

private slots:
    void readable_names_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << QByteArray("levels/01 a.txt") << QStringLiteral("levels/01 a.txt");
        QTest::newRow("UTF-8 of every length")
            << QByteArray("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\xbb") << QStringLiteral("caf\u00e9 \u20ac \U0001F43B");
        QTest::newRow("line ends and tabs") << QByteArray("a\nb\rc\td") << QStringLiteral("a\\nb\\rc\\td");
        QTest::newRow("other control bytes") << QByteArray(
            "a\x01"
            "b\x1b[31m\x7f",
            9) << QStringLiteral("a\\x01b\\x1B[31m\\x7F");
        QTest::newRow("a backslash") << QByteArray("a\\nb") << QStringLiteral("a\\\\nb");
        QTest::newRow("Latin-1, not UTF-8") << QByteArray("caf\xe9.txt") << QStringLiteral("caf\\xE9.txt");
        QTest::newRow("a lone continuation byte") << QByteArray("a\x80z") << QStringLiteral("a\\x80z");
        QTest::newRow("cut short") << QByteArray("a\xe2\x82") << QStringLiteral("a\\xE2\\x82");
        // DEL is the byte just below the continuation bytes: no part of a character.
        QTest::newRow("a lead byte before DEL") << QByteArray("a\xc3\x7fz") << QStringLiteral("a\\xC3\\x7Fz");
        QTest::newRow("cut short before ASCII") << QByteArray(
            "\xf0\x9f"
            "a") << QStringLiteral("\\xF0\\x9Fa");
        QTest::newRow("overlong") << QByteArray("\xc0\xaf\xe0\x80\xaf") << QStringLiteral("\\xC0\\xAF\\xE0\\x80\\xAF");
        QTest::newRow("a surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\\xED\\xA0\\x80");
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\\xF4\\x90\\x80\\x80");
        QTest::newRow("the last code point") << QByteArray("\xf4\x8f\xbf\xbf") << QStringLiteral("\U0010FFFF");
        QTest::newRow("C1 next line") << QByteArray("a\xc2\x85z") << QStringLiteral("a\\u{0085}z");
        QTest::newRow("right-to-left override")
            << QByteArray("gpj.\xe2\x80\xaetxt") << QStringLiteral("gpj.\\u{202E}txt");
        QTest::newRow("line separator") << QByteArray("a\xe2\x80\xa8z") << QStringLiteral("a\\u{2028}z");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfname") << QStringLiteral("\\u{FEFF}name");
    }

    void readable_names()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        QCOMPARE(readable(bytes), shown);
    }

    // Whatever the bytes, what is shown holds no character that could end a
    // line or turn text around, and reads back to the same bytes where it is
    // plain UTF-8; escaped for HTML it holds no markup at all.
    void readable_any_bytes()
    {
        QRandomGenerator random(36);
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes(int(random.bounded(1, 12)), Qt::Uninitialized);
            for (char &byte : bytes)
                byte = char(random.bounded(2) ? random.bounded(256) : random.bounded(0x80, 0x100));
            const QString shown = readable(bytes);
            for (const char32_t c : shown.toUcs4())
                QVERIFY2(c >= 0x20 && c != 0x7f && !(c >= 0x80 && c < 0xa0) && c != 0x2028 && c != 0x2029
                             && !(c >= 0x202a && c <= 0x202e) && !(c >= 0x2066 && c <= 0x2069) && c != 0xfeff
                             && c != 0xfffd,
                         bytes.toHex().constData());
            if (!shown.contains(QLatin1Char('\\')))
                QCOMPARE(shown.toUtf8(), bytes);
            const QString html = html_escaped(shown);
            QVERIFY(!html.contains(QLatin1Char('<')) && !html.contains(QLatin1Char('>'))
                    && !html.contains(QLatin1Char('"')) && !html.contains(QLatin1Char('\'')));
        }
    }

    // A line of a text file keeps its tabs and backslashes.
    void readable_text() { QCOMPARE(readable("a\tb\\c\x01", Readable::TEXT), QStringLiteral("a\tb\\c\\x01")); }

    void escaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("markdown");
        QTest::newRow("markup") << QStringLiteral("<a href='x'>&amp;</a>")
                                << QStringLiteral("&lt;a href=&#39;x&#39;&gt;&amp;amp;&lt;/a&gt;")
                                << QStringLiteral("\\<a href\\=\\'x\\'\\>\\&amp\\;\\<\\/a\\>");
        QTest::newRow("a quoted attribute")
            << QStringLiteral("\" onerror=\"x") << QStringLiteral("&quot; onerror=&quot;x")
            << QStringLiteral("\\\" onerror\\=\\\"x");
        QTest::newRow("table and emphasis")
            << QStringLiteral("a | `b` *c* _d_ ~e~ [f](g) !h #i") << QStringLiteral("a | `b` *c* _d_ ~e~ [f](g) !h #i")
            << QStringLiteral("a \\| \\`b\\` \\*c\\* \\_d\\_ \\~e\\~ \\[f\\]\\(g\\) \\!h \\#i");
        QTest::newRow("letters, digits and beyond ASCII")
            << QStringLiteral("Caf\u00e9 42 \u2192") << QStringLiteral("Caf\u00e9 42 \u2192")
            << QStringLiteral("Caf\u00e9 42 \u2192");
    }

    void escaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, html);
        QFETCH(QString, markdown);
        QCOMPARE(html_escaped(text), html);
        QCOMPARE(markdown_escaped(text), markdown);
    }

    void text_changes_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("change"); // kind and text of each line shown, one a line
        QTest::newRow("a line changed, context on each side")
            << QByteArray("a\nb\nc\nd\ne\n") << QByteArray("a\nb\nC\nd\ne\n") << QStringLiteral("  b\n- c\n+ C\n  d\n");
        QTest::newRow("changes apart, the lines between left out")
            << QByteArray("1\n2\n3\n4\n5\n6\n7\n") << QByteArray("0\n2\n3\n4\n5\n6\n8\n")
            << QStringLiteral("- 1\n+ 0\n  2\n~ \n  6\n- 7\n+ 8\n");
        QTest::newRow("added") << QByteArray() << QByteArray("new\r\nlines") << QStringLiteral("+ new\n+ lines\n");
        QTest::newRow("the same") << QByteArray("x\n") << QByteArray("x\n") << QString();
        QTest::newRow("lines removed at the end")
            << QByteArray("a\nb\nc\nd\n") << QByteArray("a\nb\n") << QStringLiteral("  b\n- c\n- d\n");
        // The fewest lines changed: repeated lines are kept, not taken out and put back.
        QTest::newRow("a line added above repeated lines")
            << QByteArray("* * *\n* * *\n") << QByteArray("Pack 2\n* * *\n* * *\n")
            << QStringLiteral("+ Pack 2\n  * * *\n");
    }

    void text_changes()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QFETCH(QString, change);
        QString shown;
        for (const ChangeLine &line :
             text_change(before.isNull() ? std::nullopt : std::optional(before), std::optional(after)))
            shown +=
                QString(QLatin1Char(line.kind)) + QLatin1Char(' ') + QString::fromUtf8(line.text) + QLatin1Char('\n');
        QCOMPARE(shown, change);
    }
};

QTEST_GUILESS_MAIN(TestLevelsReviewText)
#include "test_levels_review_text.moc"
