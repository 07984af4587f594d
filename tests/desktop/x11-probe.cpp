// A second X client beside the program, for a server that runs no window manager: it says on the
// root window that frames are announced (_NET_FRAME_EXTENTS in _NET_SUPPORTED, for as long as it
// is connected: the server forgets a property when its last client leaves), waits for the
// program's window to be mapped and then asks the server a question, to tell whether the program
// left the server held. With --answer it also plays the one part of a window manager that the
// program waits for: it answers the request for a window's frame extents.
//
//   x11-probe SECONDS [--answer LEFT,RIGHT,TOP,BOTTOM]
//
// Prints "ready" once it listens, then "mapped WINDOW", "answered after US us, held HELD us"
// and "grab: WHAT", or "no answer within MS ms" when the server keeps it waiting. HELD is the
// wait less the time the server and the probe were ready to run and had no processor: on a
// loaded machine the server waits its turn behind the program as long as a grab would hold it,
// and only the rest is the grab's. WHAT says what the server recorded of the program's grabs
// (RECORD extension) up to the answer: "none", "across the map and the size hints" (the window
// mapped and its size hints last changed under one grab), "not across the map" or "not across
// the size hints". Exit status: 0 when the server answered, 1 when it did not, 2 when no window
// was mapped within SECONDS.
#include "support/XcbReply.h"

#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// How long the question waits for its answer: far past any wait a working program causes.
constexpr std::chrono::milliseconds kAnswerWait{2000};

using testsupport::atom;
using testsupport::owned;

int msLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// The next event, waiting until END at the most.
testsupport::Owned<xcb_generic_event_t> nextEvent(xcb_connection_t* connection,
                                                  Clock::time_point end) {
    for (;;) {
        if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            return owned(event);
        }
        if (xcb_connection_has_error(connection) != 0) {
            return owned<xcb_generic_event_t>(nullptr);
        }
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (poll(&socket, 1, msLeft(end)) <= 0) {
            return owned<xcb_generic_event_t>(nullptr);
        }
    }
}

// How long a thread has been ready to run without a processor (run_delay, in /proc's schedstat),
// in microseconds; 0 where the kernel does not say.
long long runDelayUs(const std::string& schedstat) {
    std::ifstream file(schedstat);
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    return file >> running >> waiting ? static_cast<long long>(waiting / 1000) : 0;
}

// The schedstat of the X server's main thread, which serves every client, found through the
// connection's peer.
std::string serverSchedstat(xcb_connection_t* connection) {
    const int socket = xcb_get_file_descriptor(connection);
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0) {
        return {};
    }
    return "/proc/" + std::to_string(peer.pid) + "/schedstat";
}

// What the server records of other clients' requests that the question is about, in the order it
// carried them out: their grabs, their maps and their size hints.
struct Recorded {
    std::uint32_t client; // the client's resource id base
    std::uint8_t opcode;
    xcb_window_t window; // of a map or a property change
    xcb_atom_t property; // of a property change
};

// Records the requests of the clients that connect from its making on, over a connection of its
// own (the server streams them there), until finish().
class RequestLog {
public:
    explicit RequestLog(xcb_connection_t* control)
        : FControl(control), FData(xcb_connect(nullptr, nullptr), &xcb_disconnect) {
        if (xcb_connection_has_error(FData.get()) != 0) {
            return;
        }
        const auto version = owned(xcb_record_query_version_reply(
            FControl, xcb_record_query_version(FControl, 1, 13), nullptr));
        if (version == nullptr) {
            return;
        }
        FContext = xcb_generate_id(FControl);
        const xcb_record_client_spec_t clients = XCB_RECORD_CS_FUTURE_CLIENTS;
        xcb_record_range_t ranges[3] = {};
        ranges[0].core_requests = {XCB_MAP_WINDOW, XCB_MAP_WINDOW};
        ranges[1].core_requests = {XCB_CHANGE_PROPERTY, XCB_CHANGE_PROPERTY};
        ranges[2].core_requests = {XCB_GRAB_SERVER, XCB_UNGRAB_SERVER};
        const auto created =
            owned(xcb_request_check(FControl, xcb_record_create_context_checked(
                                                  FControl, FContext, 0, 1, 3, &clients, ranges)));
        if (created != nullptr) {
            return;
        }
        const auto cookie = xcb_record_enable_context(FData.get(), FContext);
        // The first reply says the recording has begun: nothing after this is missed.
        const auto started = owned(xcb_record_enable_context_reply(FData.get(), cookie, nullptr));
        if (started == nullptr || started->category != kStartOfData) {
            return;
        }
        FRecording = true;
        FReader = std::thread([this, cookie] { read(cookie); });
    }

    ~RequestLog() { finish(); }
    RequestLog(const RequestLog&) = delete;
    RequestLog& operator=(const RequestLog&) = delete;

    // Ends the recording; the requests carried out before it, in their order; empty when the
    // server could not record.
    std::optional<std::vector<Recorded>> finish() {
        if (!FRecording) {
            return std::nullopt;
        }
        FRecording = false;
        // Asked on the other connection: the recording one is the reader's.
        const auto disabled = owned(
            xcb_request_check(FControl, xcb_record_disable_context_checked(FControl, FContext)));
        if (disabled != nullptr) {
            // No end of the record will come: the reader is woken by the connection's end.
            shutdown(xcb_get_file_descriptor(FData.get()), SHUT_RDWR);
        }
        FReader.join();
        xcb_record_free_context(FControl, FContext);
        xcb_flush(FControl);
        if (disabled != nullptr || !FComplete) {
            return std::nullopt;
        }
        return FRequests;
    }

private:
    static constexpr std::uint8_t kFromClient = 1;
    static constexpr std::uint8_t kStartOfData = 4;
    static constexpr std::uint8_t kEndOfData = 5;

    void read(xcb_record_enable_context_cookie_t cookie) {
        for (;;) {
            const auto reply = owned(xcb_record_enable_context_reply(FData.get(), cookie, nullptr));
            if (reply == nullptr) {
                return;
            }
            if (reply->category == kEndOfData) {
                FComplete = true;
                return;
            }
            if (reply->category == kFromClient && reply->client_swapped == 0) {
                parse(reply->xid_base, xcb_record_enable_context_data(reply.get()),
                      xcb_record_enable_context_data_length(reply.get()));
            }
        }
    }

    // One reply carries one request or more, each as the client sent it.
    void parse(std::uint32_t client, const std::uint8_t* data, int length) {
        const auto word = [&](int at) {
            std::uint32_t value = 0;
            std::memcpy(&value, data + at, sizeof value);
            return value;
        };
        int at = 0;
        while (length - at >= 4) {
            std::uint16_t units = 0;
            std::memcpy(&units, data + at + 2, sizeof units);
            // A big request gives its length in the word after the header.
            const long long size = units != 0         ? 4LL * units
                                   : length - at >= 8 ? 4LL * word(at + 4)
                                                      : 0;
            if (size < 4 || size > length - at) {
                return;
            }
            const int body = units != 0 ? at : at + 4; // where the fields past the length begin
            const std::uint8_t opcode = data[at];
            if (opcode == XCB_MAP_WINDOW && size >= 8) {
                FRequests.push_back({client, opcode, word(body + 4), XCB_ATOM_NONE});
            } else if (opcode == XCB_CHANGE_PROPERTY && size >= 12) {
                FRequests.push_back({client, opcode, word(body + 4), word(body + 8)});
            } else if (opcode == XCB_GRAB_SERVER || opcode == XCB_UNGRAB_SERVER) {
                FRequests.push_back({client, opcode, XCB_WINDOW_NONE, XCB_ATOM_NONE});
            }
            at += static_cast<int>(size);
        }
    }

    xcb_connection_t* const FControl;
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> FData;
    xcb_record_context_t FContext = 0;
    bool FRecording = false;
    std::thread FReader;
    // The reader's until it is joined.
    std::vector<Recorded> FRequests;
    bool FComplete = false;
};

// What the client that mapped WINDOW held around the map: "none", "across the map and the size
// hints", "not across the map" or "not across the size hints".
const char* grabAround(const std::vector<Recorded>& requests, xcb_window_t window) {
    std::optional<std::uint32_t> client;
    for (const Recorded& request : requests) {
        if (request.opcode == XCB_MAP_WINDOW && request.window == window) {
            client = request.client;
        }
    }
    if (!client) {
        return "the map was not recorded";
    }
    // Which grab of the client each request fell in (0 for none).
    int grab = 0;
    int grabs = 0;
    int mapGrab = -1;
    int hintsGrab = -1;
    for (const Recorded& request : requests) {
        if (request.client != *client) {
            continue;
        }
        if (request.opcode == XCB_GRAB_SERVER) {
            grab = ++grabs;
        } else if (request.opcode == XCB_UNGRAB_SERVER) {
            grab = 0;
        } else if (request.opcode == XCB_MAP_WINDOW && request.window == window && mapGrab < 0) {
            mapGrab = grab;
        } else if (request.opcode == XCB_CHANGE_PROPERTY && request.window == window &&
                   request.property == XCB_ATOM_WM_NORMAL_HINTS && mapGrab >= 0) {
            hintsGrab = grab;
        }
    }
    if (grabs == 0) {
        return "none";
    }
    if (mapGrab <= 0) {
        return "not across the map";
    }
    return hintsGrab < 0 || hintsGrab == mapGrab ? "across the map and the size hints"
                                                 : "not across the size hints";
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::strcmp(argv[2], "--answer") == 0)) {
        std::fprintf(stderr, "usage: %s SECONDS [--answer LEFT,RIGHT,TOP,BOTTOM]\n", argv[0]);
        return 2;
    }
    const auto end = Clock::now() + std::chrono::seconds(std::atoi(argv[1]));
    std::uint32_t extents[4] = {};
    const bool answer = argc == 4 && std::sscanf(argv[3], "%u,%u,%u,%u", &extents[0], &extents[1],
                                                 &extents[2], &extents[3]) == 4;
    // Closed on every way out, so that a leak checker finds nothing left.
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connected(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    xcb_connection_t* connection = connected.get();
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "x11-probe: no X server on DISPLAY\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t frameExtents = atom(connection, "_NET_FRAME_EXTENTS");
    const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const auto selected =
        owned(xcb_request_check(connection, xcb_change_window_attributes_checked(
                                                connection, root, XCB_CW_EVENT_MASK, &mask)));
    if (selected != nullptr) {
        std::fprintf(stderr, "x11-probe: cannot listen to the root window\n");
        return 2;
    }
    const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, supported, XCB_ATOM_ATOM, 32, 1,
                        &frameExtents);
    // Recorded from before the program connects; what it records is read after the answer.
    RequestLog requests(connection);
    // Once the server has taken the property, the program cannot start without it.
    const auto focus =
        owned(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    std::printf("ready\n");
    std::fflush(stdout);

    xcb_window_t mapped = XCB_WINDOW_NONE;
    for (;;) {
        const auto event = nextEvent(connection, end);
        if (event == nullptr) {
            std::printf("no window mapped\n");
            return 2;
        }
        const auto type = event->response_type & 0x7F;
        if (type == XCB_CLIENT_MESSAGE && answer) {
            const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event.get());
            if (message->type == request) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, message->window,
                                    frameExtents, XCB_ATOM_CARDINAL, 32, 4, extents);
                xcb_flush(connection);
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (map->override_redirect != 0) {
                continue;
            }
            mapped = map->window;
            std::printf("mapped 0x%x\n", mapped);
            std::fflush(stdout);
            break;
        }
    }

    // Any question will do; its answer comes only once no other client holds the server.
    const std::string server = serverSchedstat(connection);
    const long long serverWaited = runDelayUs(server);
    const long long probeWaited = runDelayUs("/proc/thread-self/schedstat");
    const auto asked = Clock::now();
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(connection);
    xcb_flush(connection);
    const auto answerEnd = asked + kAnswerWait;
    for (;;) {
        void* reply = nullptr;
        if (xcb_poll_for_reply(connection, cookie.sequence, &reply, nullptr) != 0 &&
            reply != nullptr) {
            std::free(reply);
            const long long waited =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked).count();
            const long long unserved = runDelayUs(server) - serverWaited +
                                       runDelayUs("/proc/thread-self/schedstat") - probeWaited;
            std::printf("answered after %lld us, held %lld us\n", waited,
                        std::max(0LL, waited - unserved));
            const auto recorded = requests.finish();
            std::printf("grab: %s\n",
                        recorded ? grabAround(*recorded, mapped) : "the server records nothing");
            return 0;
        }
        pollfd socket{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (xcb_connection_has_error(connection) != 0 || poll(&socket, 1, msLeft(answerEnd)) <= 0) {
            std::printf("no answer within %lld ms\n", static_cast<long long>(kAnswerWait.count()));
            return 1;
        }
        // Events that came first are read and dropped, so that the reply can be seen.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            std::free(event);
        }
    }
}
