#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

// A download host that stalls: at path it answers, then sends nothing until the client goes away
// or this object goes. Declared after the server, so that it lets go before the server stops.
class HeldDownload {
public:
    HeldDownload(httplib::Server& server, const std::string& path) : state_(std::make_shared<State>())
    {
        // The handlers keep the state alive: a request may outlive this object by one pause.
        server.Get(path, [state = state_](const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider("application/octet-stream", [state](size_t, httplib::DataSink& sink) {
                state->arrived = true;
                while (!state->released) {
                    if (!sink.is_writable()) {
                        state->dropped = true;
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return false;
            });
        });
    }
    ~HeldDownload() { state_->released = true; }
    HeldDownload(const HeldDownload&) = delete;
    HeldDownload& operator=(const HeldDownload&) = delete;

    // A request has come and is being held.
    bool arrived() const { return state_->arrived; }
    // A held request's client went away.
    bool dropped() const { return state_->dropped; }

private:
    struct State {
        std::atomic<bool> arrived{false};
        std::atomic<bool> dropped{false};
        std::atomic<bool> released{false};
    };
    std::shared_ptr<State> state_;
};
