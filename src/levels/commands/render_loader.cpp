#include "render_loader.h"

#include "command_line.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace ow::levels {

const char *const RENDER_ENTRY = "razirava_levels_render";
const char *const REVIEW_ENTRY = "razirava_levels_review";

namespace {

int _run_from_module(const CommandCall &call, const char *name)
{
    // Beside the program, as the tile pictures are; never from the library
    // search path, where another build's module could be found.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(RENDER_MODULE));
    const auto fail = [&](const QString &problem) { return report_error(call, "cannot draw: " + problem.toUtf8()); };
    // Said plainly: for a missing file QLibrary reports its last guess at a
    // name, with "lib" before it.
    if (!QFileInfo::exists(path))
        return fail(QStringLiteral("its module %1 is missing").arg(QDir::toNativeSeparators(path)));
    QLibrary module(path);
    const auto entry = reinterpret_cast<RenderEntry>(module.resolve(name));
    if (!entry)
        return fail(module.errorString());
    // Left loaded until the program ends: Qt Gui keeps state of its own
    // (image format plugins, the font database) that outlives the call.
    return entry(call);
}

} // namespace

int run_render_module(const CommandCall &call)
{
    return _run_from_module(call, RENDER_ENTRY);
}

int run_review_module(const CommandCall &call)
{
    return _run_from_module(call, REVIEW_ENTRY);
}

} // namespace ow::levels
