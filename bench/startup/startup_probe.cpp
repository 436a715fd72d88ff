// Starts a program and reports how long it took until its window was mapped
// on the X display and, optionally, until its level server answered, then
// its resident memory after a second of idling. Watching the display through
// X events and the port with plain connects keeps the probe's own cost out of
// the figures: it never forks a poller.
//
//   startup_probe TITLE PORT|0 PROGRAM [ARGS...]   ->  "shown_ms ready_ms rss_kib"

#include <xcb/xcb.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

extern char **environ;

namespace {

double _now_ms()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::string _window_name(xcb_connection_t *x, xcb_window_t window)
{
    const auto cookie = xcb_get_property(x, 0, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(x, cookie, nullptr);
    std::string name;
    if (reply) {
        name.assign(static_cast<const char *>(xcb_get_property_value(reply)), xcb_get_property_value_length(reply));
        std::free(reply);
    }
    return name;
}

// Waits for a MapNotify of a top-level window with the given title.
bool _wait_for_window(xcb_connection_t *x, const std::string &title, double deadline)
{
    const int fd = xcb_get_file_descriptor(x);
    while (_now_ms() < deadline) {
        while (xcb_generic_event_t *event = xcb_poll_for_event(x)) {
            const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
            const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            std::free(event);
            if (mapped && _window_name(x, window) == title)
                return true;
        }
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 50);
    }
    return false;
}

// One GET of the level; true on a 200.
bool _level_served(int port)
{
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = false;
    if (connect(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        const char request[] = "GET /owlevel.txt HTTP/1.0\r\n\r\n";
        char reply[16] = {};
        ok = write(s, request, sizeof request - 1) > 0 && read(s, reply, 12) == 12
            && std::strncmp(reply + 9, "200", 3) == 0;
    }
    close(s);
    return ok;
}

long _resident_kib(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE PORT|0 PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int port = std::atoi(argv[2]);

    xcb_connection_t *x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        return 2;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x);

    const double t0 = _now_ms();
    // The program's own output would mix with the figures.
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[3], &quiet, nullptr, argv + 3, environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return 2;

    const double deadline = t0 + 10000;
    if (!_wait_for_window(x, title, deadline)) {
        kill(pid, SIGKILL);
        return 1;
    }
    const double shown = _now_ms() - t0;
    double ready = shown;
    if (port > 0) {
        while (!_level_served(port)) {
            if (_now_ms() > deadline) {
                kill(pid, SIGKILL);
                return 1;
            }
            usleep(1000);
        }
        ready = _now_ms() - t0;
    }
    sleep(1);
    const long rss = _resident_kib(pid);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(x);
    std::printf("%.1f %.1f %ld\n", shown, ready, rss);
    return 0;
}
