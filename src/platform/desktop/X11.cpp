// The X server calls of the program, over xcb.
#include "platform/desktop/X11.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::desktop::x11 {
namespace {

// An xcb reply, freed however the caller leaves.
template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;
template <typename Reply> Owned<Reply> owned(Reply* reply) {
    return Owned<Reply>(reply, &std::free);
}

// The atoms the program asks about, interned at once (one round trip for all of them) on the
// first call for a connection, and kept for it: the toolkit's one connection, on the window's
// thread. The window's first show asks for most of them.
struct Atoms {
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t netSupported = XCB_ATOM_NONE;
    xcb_atom_t netFrameExtents = XCB_ATOM_NONE;
    xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t netRequestFrameExtents = XCB_ATOM_NONE;
};

const Atoms& atoms(xcb_connection_t* connection) {
    static xcb_connection_t* interned = nullptr;
    static Atoms known;
    if (interned == connection) {
        return known;
    }
    const std::pair<const char*, xcb_atom_t Atoms::*> names[] = {
        {"UTF8_STRING", &Atoms::utf8String},
        {"_NET_WM_NAME", &Atoms::netWmName},
        {"_NET_SUPPORTED", &Atoms::netSupported},
        {"_NET_FRAME_EXTENTS", &Atoms::netFrameExtents},
        {"_NET_SUPPORTING_WM_CHECK", &Atoms::netSupportingWmCheck},
        {"_NET_REQUEST_FRAME_EXTENTS", &Atoms::netRequestFrameExtents},
    };
    xcb_intern_atom_cookie_t cookies[std::size(names)];
    for (std::size_t i = 0; i < std::size(names); ++i) {
        cookies[i] = xcb_intern_atom(
            connection, 0, static_cast<uint16_t>(std::strlen(names[i].first)), names[i].first);
    }
    known = {};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const auto reply = owned(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        known.*names[i].second = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    interned = connection;
    return known;
}

// The 32-bit items of WINDOW's property NAME of type TYPE; empty when it is not set.
template <typename Item>
std::vector<Item> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                           xcb_atom_t type) {
    const auto cookie = xcb_get_property(connection, 0, window, name, type, 0, 1024);
    const auto reply = owned(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply == nullptr || reply->type != type || reply->format != 32) {
        return {};
    }
    const auto* items = static_cast<const Item*>(xcb_get_property_value(reply.get()));
    return std::vector<Item>(items, items + xcb_get_property_value_length(reply.get()) / 4);
}

} // namespace

void blankWindowName(xcb_connection_t* connection, std::uint32_t window) {
    const xcb_atom_t utf8 = atoms(connection).utf8String;
    const xcb_atom_t netWmName = atoms(connection).netWmName;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, "");
    if (utf8 != XCB_ATOM_NONE && netWmName != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, netWmName, utf8, 8, 0, "");
    }
    xcb_flush(connection);
}

void sendRequests(xcb_connection_t* connection) {
    xcb_flush(connection);
}

bool framesAnnounced(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    const xcb_atom_t supported = atoms(connection).netSupported;
    const xcb_atom_t extents = atoms(connection).netFrameExtents;
    if (screens.rem == 0 || supported == XCB_ATOM_NONE || extents == XCB_ATOM_NONE) {
        return false;
    }
    const auto names =
        property<xcb_atom_t>(connection, screens.data->root, supported, XCB_ATOM_ATOM);
    return std::find(names.begin(), names.end(), extents) != names.end();
}

bool frameRequestsGoUnanswered(xcb_connection_t* connection) {
    const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    const xcb_atom_t check = atoms(connection).netSupportingWmCheck;
    if (screens.rem == 0 || check == XCB_ATOM_NONE) {
        return false;
    }
    const auto manager =
        property<xcb_window_t>(connection, screens.data->root, check, XCB_ATOM_WINDOW);
    if (manager.empty()) {
        return false;
    }
    const xcb_atom_t netWmName = atoms(connection).netWmName;
    const xcb_atom_t utf8 = atoms(connection).utf8String;
    const auto cookie = xcb_get_property(connection, 0, manager.front(), netWmName, utf8, 0, 64);
    const auto reply = owned(xcb_get_property_reply(connection, cookie, nullptr));
    if (reply == nullptr || reply->format != 8) {
        return false;
    }
    const std::string_view name(
        static_cast<const char*>(xcb_get_property_value(reply.get())),
        static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
    return name == "KWin";
}

std::uint32_t frameExtentsAtom(xcb_connection_t* connection) {
    return atoms(connection).netFrameExtents;
}

bool requestFrameExtents(xcb_connection_t* connection, std::uint32_t window) {
    const auto geometry =
        owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    const xcb_atom_t request = atoms(connection).netRequestFrameExtents;
    if (geometry == nullptr || request == XCB_ATOM_NONE) {
        return false;
    }
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, geometry->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    return true;
}

std::optional<FrameExtents> frameExtents(xcb_connection_t* connection, std::uint32_t window) {
    const auto sides = property<std::uint32_t>(connection, window, frameExtentsAtom(connection),
                                               XCB_ATOM_CARDINAL);
    if (sides.size() != 4) {
        return std::nullopt;
    }
    return FrameExtents{static_cast<int>(sides[0]), static_cast<int>(sides[1]),
                        static_cast<int>(sides[2]), static_cast<int>(sides[3])};
}

ServerGrab::ServerGrab(xcb_connection_t* connection) : FConnection(connection) {
    xcb_grab_server(FConnection);
    xcb_flush(FConnection);
}

ServerGrab::~ServerGrab() {
    xcb_ungrab_server(FConnection);
    xcb_flush(FConnection);
}

void setCentreGravity(xcb_connection_t* connection, std::uint32_t window) {
    // WM_SIZE_HINTS: flags, then x, y, width, height, the minimum and maximum sizes, the size
    // increments, the aspect ratios, the base size and last the window gravity.
    constexpr std::size_t kItems = 18;
    constexpr std::uint32_t kGravityGiven = 1U << 9;
    auto hints = property<std::uint32_t>(connection, window, XCB_ATOM_WM_NORMAL_HINTS,
                                         XCB_ATOM_WM_SIZE_HINTS);
    if (!hints.empty()) {
        hints.resize(kItems, 0);
        hints[0] |= kGravityGiven;
        hints[kItems - 1] = XCB_GRAVITY_CENTER;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, kItems, hints.data());
    }
}

} // namespace platform::desktop::x11
