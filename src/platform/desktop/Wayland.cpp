// The Wayland calls of the program, over libwayland-client: one look at the registry, asked
// natively on Wayland only, on a connection of its own beside the toolkit's.
#include "platform/desktop/Wayland.h"

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::desktop::wayland {
namespace {

struct Registry {
    bool decorationManager = false;
    bool done = false;
};

void announced(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
    if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) {
        static_cast<Registry*>(data)->decorationManager = true;
    }
}

void withdrawn(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {announced, withdrawn};

void synced(void* data, wl_callback*, std::uint32_t) {
    static_cast<Registry*>(data)->done = true;
}

const wl_callback_listener kSyncListener = {synced};

// Reads and dispatches what the compositor sends until the sync is answered; wl_display_roundtrip
// would wait for ever on a compositor that stopped answering.
bool dispatchUntilDone(wl_display* display, const Registry& registry,
                       std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!registry.done) {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) {
                return false;
            }
        }
        if (registry.done) {
            wl_display_cancel_read(display);
            break;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd socket{wl_display_get_fd(display), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&socket, 1, static_cast<int>(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<bool> compositorDrawsFrames(std::chrono::milliseconds wait) {
    // A socket passed in WAYLAND_SOCKET serves one connection only, the toolkit's.
    if (std::getenv("WAYLAND_SOCKET") != nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(
        wl_display_connect(nullptr), wl_display_disconnect);
    if (display == nullptr) {
        return std::nullopt;
    }
    Registry registry;
    const std::unique_ptr<wl_registry, decltype(&wl_registry_destroy)> names(
        wl_display_get_registry(display.get()), wl_registry_destroy);
    const std::unique_ptr<wl_callback, decltype(&wl_callback_destroy)> sync(
        wl_display_sync(display.get()), wl_callback_destroy);
    if (names == nullptr || sync == nullptr) {
        return std::nullopt;
    }
    wl_registry_add_listener(names.get(), &kRegistryListener, &registry);
    wl_callback_add_listener(sync.get(), &kSyncListener, &registry);
    if (!dispatchUntilDone(display.get(), registry, wait)) {
        return std::nullopt;
    }
    return registry.decorationManager;
}

} // namespace platform::desktop::wayland
