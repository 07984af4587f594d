// How long a program takes to show its first painted frame on the X server: starts PROGRAM, and
// watches from outside, as a person would see it, for a viewable window titled TITLE whose
// client area holds more than one colour; then prints the milliseconds from the start to that
// frame, and the program's peak memory (VmHWM, KiB) once it has been idle for IDLE_MS. Ends the
// program with SIGTERM.
//
//   first-frame TITLE IDLE_MS PROGRAM [ARGUMENT...]
//
// Exit status: 0 with "MS KIB" on stdout; 1 when no such frame came within 20 s.
#include "support/XcbReply.h"

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::atom;
using testsupport::owned;
using testsupport::textProperty;

// The window titled TITLE among the root's children and grandchildren (a window manager puts
// each client into a frame of its own).
std::optional<xcb_window_t> find(xcb_connection_t* connection, xcb_window_t parent,
                                 const std::string& title, xcb_atom_t netWmName, int depth) {
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (tree == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (textProperty(connection, children[i], XCB_ATOM_WM_NAME) == title ||
            textProperty(connection, children[i], netWmName) == title) {
            return children[i];
        }
        if (depth > 0) {
            if (const auto found = find(connection, children[i], title, netWmName, depth - 1)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

// Whether WINDOW is viewable and its client area holds more than one colour: painted, not the
// empty background a window is mapped with.
bool painted(xcb_connection_t* connection, xcb_window_t window) {
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
        return false;
    }
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (geometry == nullptr) {
        return false;
    }
    const auto image =
        owned(xcb_get_image_reply(connection,
                                  xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0,
                                                geometry->width, geometry->height, ~0U),
                                  nullptr));
    if (image == nullptr || image->depth < 24) {
        return false;
    }
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    const int count = xcb_get_image_data_length(image.get()) / 4;
    for (int i = 1; i < count; ++i) {
        if ((pixels[i] & 0xFFFFFF) != (pixels[0] & 0xFFFFFF)) {
            return true;
        }
    }
    return false;
}

long peakKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s TITLE IDLE_MS PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    const std::string title = argv[1];
    const int idleMs = std::atoi(argv[2]);
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "first-frame: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        // What the program says is not what is measured.
        if (std::FILE* null = std::fopen("/dev/null", "w")) {
            dup2(fileno(null), STDOUT_FILENO);
            dup2(fileno(null), STDERR_FILENO);
        }
        execvp(argv[3], argv + 3);
        std::_Exit(127);
    }
    std::optional<Clock::duration> frame;
    std::optional<xcb_window_t> window;
    while (Clock::now() - started < std::chrono::seconds(20)) {
        if (!window) {
            window = find(connection, root, title, netWmName, 2);
        }
        if (window && painted(connection, *window)) {
            frame = Clock::now() - started;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        std::printf("%lld %ld\n",
                    static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::milliseconds>(*frame).count()),
                    peakKiB(child));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return frame ? 0 : 1;
}
