// The Wayland calls of the program, over libwayland-client: one look at the registry. The
// library is opened when the question is asked, natively on Wayland, where the toolkit has it
// loaded already; on X11 the program never loads it.
#include "platform/desktop/Wayland.h"

#include <wayland-client.h>

#include <dlfcn.h>
#include <poll.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace platform::desktop::wayland {
namespace {

// The library's calls and the two interfaces the query names, found in the library. The
// protocol's inline helpers (wl_display_get_registry() and the like) would link it; the few the
// query needs are written out below over these.
struct Client {
    decltype(&wl_display_connect) connect = nullptr;
    decltype(&wl_display_disconnect) disconnect = nullptr;
    decltype(&wl_display_get_fd) fd = nullptr;
    decltype(&wl_display_flush) flush = nullptr;
    decltype(&wl_display_prepare_read) prepareRead = nullptr;
    decltype(&wl_display_cancel_read) cancelRead = nullptr;
    decltype(&wl_display_read_events) readEvents = nullptr;
    decltype(&wl_display_dispatch_pending) dispatchPending = nullptr;
    decltype(&wl_proxy_marshal_flags) marshalFlags = nullptr;
    decltype(&wl_proxy_get_version) version = nullptr;
    decltype(&wl_proxy_add_listener) addListener = nullptr;
    decltype(&wl_proxy_destroy) destroy = nullptr;
    const wl_interface* registryInterface = nullptr;
    const wl_interface* callbackInterface = nullptr;
};

template <typename Pointer> bool resolve(void* library, const char* name, Pointer& pointer) {
    pointer = reinterpret_cast<Pointer>(dlsym(library, name));
    return pointer != nullptr;
}

// Null when the library or one of its names cannot be found. Never closed: the toolkit's own
// connection goes through the same library.
const Client* openClient() {
    static const Client* const opened = []() -> const Client* {
        static Client client;
        void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            return nullptr;
        }
        const bool all = resolve(library, "wl_display_connect", client.connect) &&
                         resolve(library, "wl_display_disconnect", client.disconnect) &&
                         resolve(library, "wl_display_get_fd", client.fd) &&
                         resolve(library, "wl_display_flush", client.flush) &&
                         resolve(library, "wl_display_prepare_read", client.prepareRead) &&
                         resolve(library, "wl_display_cancel_read", client.cancelRead) &&
                         resolve(library, "wl_display_read_events", client.readEvents) &&
                         resolve(library, "wl_display_dispatch_pending", client.dispatchPending) &&
                         resolve(library, "wl_proxy_marshal_flags", client.marshalFlags) &&
                         resolve(library, "wl_proxy_get_version", client.version) &&
                         resolve(library, "wl_proxy_add_listener", client.addListener) &&
                         resolve(library, "wl_proxy_destroy", client.destroy) &&
                         resolve(library, "wl_registry_interface", client.registryInterface) &&
                         resolve(library, "wl_callback_interface", client.callbackInterface);
        return all ? &client : nullptr;
    }();
    return opened;
}

// What wl_display_get_registry() and wl_display_sync() do.
wl_proxy* newObject(const Client& client, wl_display* display, std::uint32_t opcode,
                    const wl_interface* interface) {
    auto* proxy = reinterpret_cast<wl_proxy*>(display);
    return client.marshalFlags(proxy, opcode, interface, client.version(proxy), 0, nullptr);
}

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
bool dispatchUntilDone(const Client& client, wl_display* display, const Registry& registry,
                       std::chrono::milliseconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (!registry.done) {
        while (client.prepareRead(display) != 0) {
            if (client.dispatchPending(display) < 0) {
                return false;
            }
        }
        if (registry.done) {
            client.cancelRead(display);
            break;
        }
        if (client.flush(display) < 0 && errno != EAGAIN) {
            client.cancelRead(display);
            return false;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        pollfd socket{client.fd(display), POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&socket, 1, static_cast<int>(left.count())) : 0;
        if (ready <= 0) {
            client.cancelRead(display);
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            return false;
        }
        if (client.readEvents(display) < 0 || client.dispatchPending(display) < 0) {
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
    const Client* client = openClient();
    if (client == nullptr) {
        return std::nullopt;
    }
    const auto disconnect = [client](wl_display* display) { client->disconnect(display); };
    const std::unique_ptr<wl_display, decltype(disconnect)> display(client->connect(nullptr),
                                                                    disconnect);
    if (display == nullptr) {
        return std::nullopt;
    }
    Registry registry;
    const auto destroy = [client](wl_proxy* proxy) { client->destroy(proxy); };
    const std::unique_ptr<wl_proxy, decltype(destroy)> names(
        newObject(*client, display.get(), WL_DISPLAY_GET_REGISTRY, client->registryInterface),
        destroy);
    const std::unique_ptr<wl_proxy, decltype(destroy)> sync(
        newObject(*client, display.get(), WL_DISPLAY_SYNC, client->callbackInterface), destroy);
    if (names == nullptr || sync == nullptr) {
        return std::nullopt;
    }
    client->addListener(
        names.get(),
        reinterpret_cast<void (**)(void)>(const_cast<wl_registry_listener*>(&kRegistryListener)),
        &registry);
    client->addListener(
        sync.get(),
        reinterpret_cast<void (**)(void)>(const_cast<wl_callback_listener*>(&kSyncListener)),
        &registry);
    if (!dispatchUntilDone(*client, display.get(), registry, wait)) {
        return std::nullopt;
    }
    return registry.decorationManager;
}

} // namespace platform::desktop::wayland
