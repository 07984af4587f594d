// Watches, from before the program starts, where the window titled TITLE is on the screen: prints
// "ready" once it listens, "appeared X Y" when the window is first shown whole (its client
// area's top-left on the root), then "moved X Y MS" for every later position and "resized W H
// MS" for every later size of the client area, MS after it appeared, until SECONDS have passed
// since. A shell script cannot poll fast enough to see a
// window that is put somewhere and moved a frame later; the server's events show every step.
// Exit status: 0 when the window appeared, 1 when it did not within SECONDS.
#include "support/XcbReply.h"

#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

using testsupport::atom;
using testsupport::owned;
using testsupport::textProperty;

// Where the client area is on the root, and its size.
struct Point {
    int x;
    int y;
    int width = 0;
    int height = 0;
    bool operator==(const Point&) const = default;
};

class Watch {
public:
    Watch(xcb_connection_t* connection, xcb_window_t root, std::string title)
        : FConnection(connection), FRoot(root), FTitle(std::move(title)),
          FWmName(atom(connection, "WM_NAME")), FNetWmName(atom(connection, "_NET_WM_NAME")) {
        followTree(root, 3);
    }

    // Follows WINDOW and the windows under it, DEPTH levels down: a window shown before the
    // watch began sits inside its window manager's frames.
    void followTree(xcb_window_t window, int depth) {
        follow(window);
        if (depth == 0) {
            return;
        }
        const auto tree =
            owned(xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, window), nullptr));
        if (tree != nullptr) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                followTree(children[i], depth - 1);
            }
        }
    }

    // Listens to WINDOW's own changes and to those of its children, and takes it as the watched
    // window if it carries the title.
    void follow(xcb_window_t window) {
        if (!FFollowed.insert(window).second) {
            return;
        }
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                              (window == FRoot ? 0U : uint32_t{XCB_EVENT_MASK_PROPERTY_CHANGE});
        xcb_change_window_attributes(FConnection, window, XCB_CW_EVENT_MASK, &mask);
        consider(window);
    }

    void consider(xcb_window_t window) {
        if (!FWindow && window != FRoot &&
            (textProperty(FConnection, window, FNetWmName) == FTitle ||
             textProperty(FConnection, window, FWmName) == FTitle)) {
            FWindow = window;
        }
    }

    void handle(const xcb_generic_event_t* event) {
        switch (event->response_type & 0x7F) {
        case XCB_CREATE_NOTIFY:
            follow(reinterpret_cast<const xcb_create_notify_event_t*>(event)->window);
            break;
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = reinterpret_cast<const xcb_reparent_notify_event_t*>(event);
            follow(reparent->window);
            follow(reparent->parent);
            break;
        }
        case XCB_PROPERTY_NOTIFY:
            consider(reinterpret_cast<const xcb_property_notify_event_t*>(event)->window);
            break;
        default:
            break;
        }
    }

    // Where the watched window's client area is on the root while it is viewable and shown
    // whole: a window manager may map its frame a moment before it gives the frame its size,
    // and a client clipped to a pixel in a corner is not yet the window a person sees.
    std::optional<Point> visibleAt() const {
        if (!FWindow) {
            return std::nullopt;
        }
        const auto attributes = owned(xcb_get_window_attributes_reply(
            FConnection, xcb_get_window_attributes(FConnection, *FWindow), nullptr));
        if (attributes == nullptr || attributes->map_state != XCB_MAP_STATE_VIEWABLE) {
            return std::nullopt;
        }
        auto geometry = owned(
            xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, *FWindow), nullptr));
        if (geometry == nullptr) {
            return std::nullopt;
        }
        // The client's rectangle in its parent's coordinates, carried up to the root.
        int x = geometry->x + geometry->border_width;
        int y = geometry->y + geometry->border_width;
        const int width = geometry->width;
        const int height = geometry->height;
        xcb_window_t window = *FWindow;
        for (;;) {
            const auto tree = owned(
                xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, window), nullptr));
            if (tree == nullptr) {
                return std::nullopt;
            }
            window = tree->parent;
            if (window == FRoot) {
                return Point{x, y, width, height};
            }
            const auto parent = owned(xcb_get_geometry_reply(
                FConnection, xcb_get_geometry(FConnection, window), nullptr));
            if (parent == nullptr || x < 0 || y < 0 || x + width > parent->width ||
                y + height > parent->height) {
                return std::nullopt;
            }
            x += parent->x + parent->border_width;
            y += parent->y + parent->border_width;
        }
    }

private:
    xcb_connection_t* FConnection;
    xcb_window_t FRoot;
    std::string FTitle;
    xcb_atom_t FWmName;
    xcb_atom_t FNetWmName;
    std::set<xcb_window_t> FFollowed;
    std::optional<xcb_window_t> FWindow;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TITLE SECONDS\n", argv[0]);
        return 2;
    }
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "no X server\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    Watch watch(connection, root, argv[1]);
    xcb_flush(connection);
    std::printf("ready\n");
    std::fflush(stdout);

    const auto span = std::chrono::milliseconds(static_cast<long>(std::atof(argv[2]) * 1000));
    auto deadline = Clock::now() + span;
    std::optional<Point> first;
    std::optional<Point> last;
    Clock::time_point appeared;
    while (Clock::now() < deadline) {
        while (auto* event = xcb_poll_for_event(connection)) {
            watch.handle(event);
            std::free(event);
        }
        if (xcb_connection_has_error(connection) != 0) {
            break;
        }
        // Asked after every burst of events and between them: an intermediate window the
        // window manager moved before this listened to it still moves the client on the root.
        const std::optional<Point> now = watch.visibleAt();
        if (now && !first) {
            first = last = now;
            appeared = Clock::now();
            deadline = appeared + span;
            std::printf("appeared %d %d\n", now->x, now->y);
            std::fflush(stdout);
        } else if (now && last && !(*now == *last)) {
            const long long ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - appeared)
                    .count();
            if (now->x != last->x || now->y != last->y) {
                std::printf("moved %d %d %lld\n", now->x, now->y, ms);
            }
            if (now->width != last->width || now->height != last->height) {
                std::printf("resized %d %d %lld\n", now->width, now->height, ms);
            }
            last = now;
            std::fflush(stdout);
        }
        xcb_flush(connection);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    xcb_disconnect(connection);
    return first ? 0 : 1;
}
