#include "render_command.h"

#include "command_line.h"

namespace ow::levels {

int run_render(const QStringList &arguments, QIODevice &out, QIODevice &err)
{
    Q_UNUSED(arguments);
    Q_UNUSED(out);
    err.write(QByteArray(PROGRAM_NAME) + ": render is not implemented yet\n");
    return 2;
}

} // namespace ow::levels
