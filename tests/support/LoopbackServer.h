#pragma once

#include "TestCertificates.h"

#include <httplib.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

// A cpp-httplib server (plain or TLS) listening on 127.0.0.1 on a thread of its own; routes are
// added to server() before start(). A TLS server's certificate is signed by the test authority
// (testAuthorityFile()) and names 127.0.0.1, localhost and the extra host names given.
class LoopbackServer {
public:
    enum class Kind { Plain, Tls };
    explicit LoopbackServer(Kind kind = Kind::Plain, const std::vector<std::string>& extraHostNames = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    httplib::Server& server() { return *server_; }
    // Listens on the given port (0: any free one); false when the port cannot be had.
    bool start(int port = 0);
    // Stops listening; later requests find a closed port.
    void stop();
    int port() const { return port_; }
    // "127.0.0.1:PORT".
    std::string host() const;
    // "http://127.0.0.1:PORT" + path, or "https://" for a TLS server.
    std::string url(const std::string& path = "/") const;
    // A libcurl CURLOPT_CONNECT_TO entry that sends requests for hostName:hostPort here.
    std::string connectTo(const std::string& hostName, int hostPort = 443) const;

private:
    Kind kind_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};
