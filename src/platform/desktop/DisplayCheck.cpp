// Asks the X server and the Wayland compositor that the environment names whether they answer,
// each as its own clients connect, and words why not.
#include "platform/desktop/DisplayCheck.h"

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform::desktop {

namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// libxcb writes the reason a server gives for a refusal ("Authorization required ...") straight
// to stderr, where it would stand as a line of its own before ours: it is caught for ours
// instead. Used while the program has one thread, so nothing else writes to stderr meanwhile.
class StderrCatch {
public:
    StderrCatch() {
        // With stderr closed, the pipe would take its number, and the word has nowhere to go.
        if (fcntl(STDERR_FILENO, F_GETFD) < 0 || pipe2(FEnds, O_CLOEXEC | O_NONBLOCK) != 0) {
            FEnds[0] = FEnds[1] = -1;
            return;
        }
        FSaved = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
        if (FSaved < 0 || dup2(FEnds[1], STDERR_FILENO) < 0) {
            restore();
        }
    }
    ~StderrCatch() {
        restore();
        if (FEnds[0] >= 0) {
            ::close(FEnds[0]);
        }
    }
    StderrCatch(const StderrCatch&) = delete;
    StderrCatch& operator=(const StderrCatch&) = delete;

    // Puts stderr back; what was written meanwhile, on one line, without its end.
    std::string caught() {
        restore();
        std::string text;
        char chunk[512];
        for (ssize_t n; FEnds[0] >= 0 && (n = read(FEnds[0], chunk, sizeof chunk)) > 0;) {
            text.append(chunk, static_cast<std::size_t>(n));
        }
        for (char& c : text) {
            c = c == '\n' || c == '\r' ? ' ' : c;
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '.')) {
            text.pop_back();
        }
        return text;
    }

private:
    void restore() {
        if (FSaved >= 0) {
            (void)dup2(FSaved, STDERR_FILENO);
            ::close(FSaved);
            FSaved = -1;
        }
        if (FEnds[1] >= 0) {
            ::close(FEnds[1]);
            FEnds[1] = -1;
        }
    }

    int FEnds[2] = {-1, -1};
    int FSaved = -1;
};

// Empty when the X server lets this user in, else why not.
std::string x11Refusal() {
    const std::string display = environment("DISPLAY");
    if (display.empty()) {
        return "DISPLAY is not set";
    }
    char* host = nullptr;
    int number = 0;
    int screen = 0;
    if (xcb_parse_display(display.c_str(), &host, &number, &screen) == 0) {
        return "DISPLAY=" + display + " names no display";
    }
    std::free(host);
    StderrCatch serversWord;
    xcb_connection_t* connection = xcb_connect(display.c_str(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    const std::string reason = serversWord.caught();
    if (error == 0) {
        return {};
    }
    if (!reason.empty()) {
        return "the X server on DISPLAY=" + display + " refused the connection (" + reason + ")";
    }
    if (error == XCB_CONN_CLOSED_INVALID_SCREEN) {
        return "the X server on DISPLAY=" + display + " has no such screen";
    }
    return "no X server answers on DISPLAY=" + display;
}

// Empty when a compositor accepts a connection on the Wayland socket, else why not. Only a
// connection is made, not a Wayland client: a compositor that accepts one lets the toolkit in.
std::string waylandRefusal() {
    if (!environment("WAYLAND_SOCKET").empty()) {
        return {}; // a connection handed over by whoever started the program
    }
    std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty()) {
        if (environment("XDG_SESSION_TYPE") != "wayland") {
            return "WAYLAND_DISPLAY is not set";
        }
        name = "wayland-0";
    }
    std::string path = name;
    if (name.front() != '/') {
        const std::string runtime = environment("XDG_RUNTIME_DIR");
        if (runtime.empty()) {
            return "XDG_RUNTIME_DIR is not set, where the socket " + name + " would be";
        }
        path = runtime + "/" + name;
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        return "the socket path " + path + " is too long";
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return "no socket to be had (" + std::string(std::strerror(errno)) + ")";
    }
    const bool accepted = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(fd);
    if (accepted) {
        return {};
    }
    return "no compositor answers on " + path + " (" + std::strerror(error) + ")";
}

} // namespace

std::string unreachableDisplays() {
    const std::string x11 = x11Refusal();
    if (x11.empty()) {
        return {};
    }
    const std::string wayland = waylandRefusal();
    if (wayland.empty()) {
        return {};
    }
    return "no display to show the window on: X11: " + x11 + "; Wayland: " + wayland;
}

} // namespace platform::desktop
