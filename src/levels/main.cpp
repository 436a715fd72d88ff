// Temporary front end until the check command lands.
#include "render_command.h"
#include <QCoreApplication>
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    if (args.value(0) == QStringLiteral("render"))
        return ow::run_render(args.mid(1));
    return 2;
}
