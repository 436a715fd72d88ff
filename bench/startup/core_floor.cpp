// The floor any Qt Core command-line program pays per call: it reads the
// file it is given into a QString and writes it to standard output, as a
// textconv does, and nothing else.

#include <QFile>
#include <QString>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    QFile in(QString::fromLocal8Bit(argv[1]));
    QFile out;
    if (!in.open(QIODevice::ReadOnly) || !out.open(1, QIODevice::WriteOnly))
        return 2;
    const QString text = QString::fromUtf8(in.readAll());
    return out.write(text.toUtf8()) < 0 ? 2 : 0;
}
