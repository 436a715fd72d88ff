// The program's real dialogs (QtDialogs), which every other test replaces
// with scripted answers, run here offscreen with keys a user would press:
// each question's stated default on Enter and its escape button on Escape,
// the file dialogs' typed path or nothing on Cancel, the recent list's
// highlighted entry or nothing.

#include "dialogs.h"
#include "file_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

using namespace ow;
Q_DECLARE_METATYPE(QMessageBox::Icon)

namespace {

// What the user does in a dialog: keys pressed in it, after text typed
// into its text field when there is any.
struct UserInput {
    QString typed;
    QList<int> keys;
};

// Acts as the user in the next modal dialog, from inside the event loop the
// dialog runs, once it is shown: records what it showed through `seen`, then
// types and presses keys. A dialog that never comes leaves the timer to stop
// on its own.
void _answer_next_dialog(const UserInput &input, const std::function<void(QWidget *)> &seen = {})
{
    auto *timer = new QTimer(qApp);
    const QDeadlineTimer deadline(10000);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, input, seen, deadline] {
        QWidget *dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle()) {
            if (deadline.hasExpired())
                timer->deleteLater();
            return;
        }
        timer->deleteLater();
        if (seen)
            seen(dialog);
        if (!input.typed.isEmpty()) {
            QLineEdit *field = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!field)
                field = dialog->findChild<QLineEdit *>();
            if (field) {
                field->setFocus();
                QTest::keyClicks(field, input.typed);
            }
            // A completion list that opened while typing would take the keys.
            if (QWidget *popup = QApplication::activePopupWidget())
                popup->close();
        }
        // Through the dialog's window, as the platform delivers keys: to
        // whichever of its widgets has the focus.
        const QPointer<QWidget> alive(dialog);
        for (int key : input.keys)
            if (alive)
                QTest::keyClick(dialog->windowHandle(), Qt::Key(key));
    });
    timer->start(10);
}

} // namespace

class TestQtDialogs : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir _dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // Qt's own widgets, the same on every desktop, where a test can type.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    }

    // The window's questions and boxes, as it asks them.
    void message_boxes_data()
    {
        QTest::addColumn<QMessageBox::Icon>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QMessageBox::StandardButtons>("buttons");
        QTest::addColumn<QMessageBox::StandardButton>("default_button");
        QTest::addColumn<int>("key");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        const QMessageBox::StandardButtons yes_no = QMessageBox::Yes | QMessageBox::No;
        const QMessageBox::StandardButtons save_cancel = QMessageBox::Save | QMessageBox::Cancel;
        const QString quit =
            QStringLiteral("You have not saved all changes to your level.  Do you still want to quit?");
        const QString open_another =
            QStringLiteral("You have not saved all changes to your level.  Do you still want to open another level?");
        const QString overwrite = QStringLiteral(
            "Save over existing file?  This will overwrite the existing file, deleting any existing data there.");
        const QString clear = QStringLiteral("Are you sure you want to clear list of recent files?");
        const auto question = [](const char *name, const QString &title, const QString &text,
                                 QMessageBox::StandardButtons buttons, QMessageBox::StandardButton default_button,
                                 int key, QMessageBox::StandardButton answer) {
            QTest::newRow(name) << QMessageBox::Question << title << text << buttons << default_button << key << answer;
        };
        question("quit, Enter", QStringLiteral("Unsaved changes"), quit, yes_no, QMessageBox::No, Qt::Key_Return,
                 QMessageBox::No);
        question("quit, keypad Enter", QStringLiteral("Unsaved changes"), quit, yes_no, QMessageBox::No, Qt::Key_Enter,
                 QMessageBox::No);
        question("quit, Escape", QStringLiteral("Unsaved changes"), quit, yes_no, QMessageBox::No, Qt::Key_Escape,
                 QMessageBox::No);
        question("open another, Enter", QStringLiteral("Unsaved changes"), open_another, yes_no, QMessageBox::No,
                 Qt::Key_Return, QMessageBox::No);
        question("open another, Escape", QStringLiteral("Unsaved changes"), open_another, yes_no, QMessageBox::No,
                 Qt::Key_Escape, QMessageBox::No);
        question("overwrite, Enter", QStringLiteral("Save over existing file?"), overwrite, save_cancel,
                 QMessageBox::Cancel, Qt::Key_Return, QMessageBox::Cancel);
        question("overwrite, Escape", QStringLiteral("Save over existing file?"), overwrite, save_cancel,
                 QMessageBox::Cancel, Qt::Key_Escape, QMessageBox::Cancel);
        question("clear recent, Enter", QStringLiteral("Clear Recent Files"), clear, yes_no, QMessageBox::No,
                 Qt::Key_Return, QMessageBox::No);
        question("clear recent, Escape", QStringLiteral("Clear Recent Files"), clear, yes_no, QMessageBox::No,
                 Qt::Key_Escape, QMessageBox::No);
        // One-button boxes: either key closes them with OK.
        for (int key : {int(Qt::Key_Return), int(Qt::Key_Escape)}) {
            const char *name = key == Qt::Key_Return ? "Enter" : "Escape";
            QTest::addRow("error, %s", name)
                << QMessageBox::Warning << QStringLiteral("Error")
                << QStringLiteral("The file could not be saved: No space left on device")
                << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::NoButton << key << QMessageBox::Ok;
            QTest::addRow("no recent files, %s", name)
                << QMessageBox::Information << QStringLiteral("Open Recent\u2026") << QStringLiteral("No recent files.")
                << QMessageBox::StandardButtons(QMessageBox::Ok) << QMessageBox::NoButton << key << QMessageBox::Ok;
        }
    }

    void message_boxes()
    {
        QFETCH(QMessageBox::Icon, icon);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(QMessageBox::StandardButtons, buttons);
        QFETCH(QMessageBox::StandardButton, default_button);
        QFETCH(int, key);
        QFETCH(QMessageBox::StandardButton, answer);
        QString shown_title;
        QString shown_text;
        QMessageBox::Icon shown_icon = QMessageBox::NoIcon;
        _answer_next_dialog({QString(), {key}}, [&](QWidget *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                shown_title = box->windowTitle();
                shown_text = box->text();
                shown_icon = box->icon();
            }
        });
        QtDialogs dialogs;
        QCOMPARE(dialogs.message_box(nullptr, {icon, title, text, buttons, default_button}), answer);
        QCOMPARE(shown_title, title);
        QCOMPARE(shown_text, text);
        QCOMPARE(shown_icon, icon);
    }

    // `typed`: the name typed into the dialog before Enter, in the folder it
    // opens in; empty for Escape.
    void file_dialogs_data()
    {
        QTest::addColumn<bool>("open");
        QTest::addColumn<QString>("typed");
        QTest::newRow("open, a file typed") << true << QStringLiteral("old level.txt");
        QTest::newRow("open, Escape") << true << QString();
        QTest::newRow("save, a new name typed") << false << QStringLiteral("new level");
        QTest::newRow("save, Escape") << false << QString();
    }

    void file_dialogs()
    {
        QFETCH(bool, open);
        QFETCH(QString, typed);
        QVERIFY(write_file(_dir.filePath(QStringLiteral("old level.txt")), "old\n"));
        _answer_next_dialog(typed.isEmpty() ? UserInput{QString(), {Qt::Key_Escape}}
                                            : UserInput{typed, {Qt::Key_Return}});
        const FileDialogRequest request{open ? QStringLiteral("Open level\u2026") : QStringLiteral("Save level\u2026"),
                                        _dir.path(), QStringLiteral("All Files (*)")};
        QtDialogs dialogs;
        const QString chosen =
            open ? dialogs.open_file_name(nullptr, request) : dialogs.save_file_name(nullptr, request);
        if (typed.isEmpty())
            QVERIFY2(chosen.isEmpty(), qPrintable(chosen));
        else
            QCOMPARE(QDir::cleanPath(chosen), QDir::cleanPath(_dir.filePath(typed)));
    }

    // The list opens on the first entry; the user moves down one.
    void recent_list_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("chosen"); // null: cancelled
        QTest::newRow("OK on the second entry") << int(Qt::Key_Return) << QStringLiteral("b.txt");
        QTest::newRow("Escape") << int(Qt::Key_Escape) << QString();
    }

    void recent_list()
    {
        QFETCH(int, key);
        QFETCH(QString, chosen);
        _answer_next_dialog({QString(), {Qt::Key_Down, key}});
        const ItemDialogRequest request{QStringLiteral("Open recent level\u2026"),
                                        QStringLiteral("Open Recent\u2026"),
                                        {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")},
                                        0,
                                        false};
        QtDialogs dialogs;
        const std::optional<QString> answer = dialogs.item(nullptr, request);
        QCOMPARE(answer.has_value(), !chosen.isNull());
        if (answer)
            QCOMPARE(*answer, chosen);
    }
};

QTEST_MAIN(TestQtDialogs)
#include "test_qt_dialogs.moc"
