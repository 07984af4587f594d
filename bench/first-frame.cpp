// How long a program takes to show its first painted frame on the X server: starts PROGRAM, and
// watches from outside, as a person would see it, for a viewable window titled TITLE whose
// client area holds more than one colour; then prints the milliseconds from the start to that
// frame (to a tenth), and the program's peak memory (VmHWM, KiB) once it has been idle for IDLE_MS.
// Ends the program with SIGTERM. With --box, watches the running process PID the same way for its
// dialog titled DIALOG to show and go again, then for a box: a painted window of the process's
// own (_NET_WM_PID) with an empty title, transient for another; prints the wall-clock times at
// which the dialog went and the box was seen, in microseconds since the epoch (as bash's
// EPOCHREALTIME counts them).
//
//   first-frame TITLE IDLE_MS PROGRAM [ARGUMENT...]
//   first-frame --box PID DIALOG
//
// Exit status: 0 with "MS KIB" (or, with --box, "GONE SEEN") on stdout; 1 when no such window
// came within 20 s.
#include "support/XcbReply.h"

#include <xcb/xcb.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using testsupport::atom;
using testsupport::owned;
using testsupport::textProperty;

using Match = std::function<bool(xcb_window_t)>;

// The window that MATCH takes among the root's children and grandchildren (a window manager
// puts each client into a frame of its own).
std::optional<xcb_window_t> find(xcb_connection_t* connection, xcb_window_t parent,
                                 const Match& match, int depth) {
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (tree == nullptr) {
        return std::nullopt;
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if (match(children[i])) {
            return children[i];
        }
        if (depth > 0) {
            if (const auto found = find(connection, children[i], match, depth - 1)) {
                return found;
            }
        }
    }
    return std::nullopt;
}

bool viewable(xcb_connection_t* connection, xcb_window_t window) {
    const auto attributes = owned(xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr));
    return attributes != nullptr && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Whether WINDOW is viewable and its client area holds more than one colour: painted, not the
// empty background a window is mapped with.
bool painted(xcb_connection_t* connection, xcb_window_t window) {
    if (!viewable(connection, window)) {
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

// WINDOW's 32-bit property NAME; empty when it is not set.
std::optional<std::uint32_t> cardinal(xcb_connection_t* connection, xcb_window_t window,
                                      xcb_atom_t name) {
    const auto reply = owned(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
        nullptr));
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return std::nullopt;
    }
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

long long wallMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The root's children now (the window manager's frames, and windows it has not framed).
std::set<xcb_window_t> topWindows(xcb_connection_t* connection, xcb_window_t root) {
    const auto tree =
        owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    std::set<xcb_window_t> windows;
    if (tree != nullptr) {
        const xcb_window_t* children = xcb_query_tree_children(tree.get());
        windows.insert(children, children + xcb_query_tree_children_length(tree.get()));
    }
    return windows;
}

// Waits for process PID's dialog to come and go, then for its box, and prints when. Once the
// dialog is there, each look asks the server little (the dialog's state, then the root's new
// children alone), so that the watching does not slow what it watches.
int watchBox(xcb_connection_t* connection, xcb_window_t root, std::uint32_t pid,
             const std::string& dialogTitle) {
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const xcb_atom_t netWmPid = atom(connection, "_NET_WM_PID");
    const auto titled = [&](xcb_window_t window, const std::string& title) {
        return cardinal(connection, window, netWmPid) == pid &&
               textProperty(connection, window, XCB_ATOM_WM_NAME) == title &&
               textProperty(connection, window, netWmName) == title;
    };
    const Match isDialog = [&](xcb_window_t window) {
        return titled(window, dialogTitle) && viewable(connection, window);
    };
    const Match isBox = [&](xcb_window_t window) {
        return titled(window, {}) &&
               cardinal(connection, window, XCB_ATOM_WM_TRANSIENT_FOR).value_or(0) != 0 &&
               painted(connection, window);
    };
    const auto end = Clock::now() + std::chrono::seconds(20);
    std::optional<xcb_window_t> dialog;
    while (!dialog && Clock::now() < end) {
        dialog = find(connection, root, isDialog, 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (dialog && viewable(connection, *dialog) && Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    const long long gone = wallMicroseconds();
    const std::set<xcb_window_t> before = topWindows(connection, root);
    while (dialog && Clock::now() < end) {
        for (const xcb_window_t window : topWindows(connection, root)) {
            if (!before.contains(window) && (isBox(window) || find(connection, window, isBox, 0))) {
                std::printf("%lld %lld\n", gone, wallMicroseconds());
                return 0;
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return 1;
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
    const bool box = argc == 4 && std::strcmp(argv[1], "--box") == 0;
    if (argc < 4 && !box) {
        std::fprintf(stderr,
                     "usage: %s TITLE IDLE_MS PROGRAM [ARGUMENT...]\n"
                     "       %s --box PID DIALOG\n",
                     argv[0], argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "first-frame: no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    if (box) {
        const int status =
            watchBox(connection, root, static_cast<std::uint32_t>(std::atol(argv[2])), argv[3]);
        xcb_disconnect(connection);
        return status;
    }
    const std::string title = argv[1];
    const int idleMs = std::atoi(argv[2]);
    const xcb_atom_t netWmName = atom(connection, "_NET_WM_NAME");
    const Match titled = [&](xcb_window_t window) {
        return textProperty(connection, window, XCB_ATOM_WM_NAME) == title ||
               textProperty(connection, window, netWmName) == title;
    };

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
            window = find(connection, root, titled, 2);
        }
        if (window && painted(connection, *window)) {
            frame = Clock::now() - started;
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        std::printf("%.1f %ld\n", std::chrono::duration<double, std::milli>(*frame).count(),
                    peakKiB(child));
    }
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    xcb_disconnect(connection);
    return frame ? 0 : 1;
}
