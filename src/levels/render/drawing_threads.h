#pragma once
// How many threads draw a pack of pictures at once: one per core, and under
// a limit on the address space (ulimit -v, RLIMIT_AS) no more than it leaves
// room for. Memory then runs out, if at all, where a picture asks for its
// canvas, which is told as that picture's failure; Qt's drawing and PNG
// writing are not made to fail half-way (an allocation failing inside them
// can leave a lock of theirs held, and every later picture waiting on it).

#include <QtGlobal>

#include <functional>

namespace ow::levels {

// The threads to start besides the calling one for `pictures` pictures of
// `picture_bytes` each.
int drawing_helpers(qsizetype pictures, qint64 picture_bytes);

// Runs `work` on the calling thread and on up to `helpers` threads besides,
// and returns once every one has finished. `work` takes the next picture
// until none is left, so a thread that cannot be started (no room for its
// stack) only leaves its share to the others.
void draw_on_threads(int helpers, const std::function<void()> &work);

} // namespace ow::levels
