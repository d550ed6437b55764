#pragma once

#include "LoopbackServer.h"

#include <functional>
#include <mutex>
#include <string>
#include <vector>

// Stand-ins for the cloud drives: one plain and one TLS loopback server that answer for every
// service host by the request's Host line. The connection redirect sends each host's port 80 and 443
// there, so the resolvers use the services' real addresses. Every request is recorded.
class CloudDriveStandIn {
public:
    struct Seen {
        std::string method;
        std::string host;
        std::string target; // path and query as sent
        std::string body;
        std::string cookie;
        std::string referer;
        std::string requestedWith;
    };
    using Responder = std::function<void(const httplib::Request&, httplib::Response&)>;

    // Started once per process, before the first request reads the redirect.
    static CloudDriveStandIn& instance();

    // Answers method on host at path (without the query).
    void on(const std::string& method, const std::string& host, const std::string& path, Responder responder);
    // Answers with a UTF-8 body and optional Set-Cookie lines.
    void reply(const std::string& method, const std::string& host, const std::string& path, const std::string& body,
               const std::vector<std::string>& setCookies = {});
    // Forgets the routes and the recorded requests.
    void reset();
    std::vector<Seen> seen();
    // The recorded requests to path (without the query), in order.
    std::vector<Seen> seenAt(const std::string& path);

private:
    CloudDriveStandIn();
    void handle(const httplib::Request& request, httplib::Response& response);

    struct Route {
        std::string method, host, path;
        Responder responder;
    };
    LoopbackServer plain_;
    LoopbackServer tls_;
    std::mutex mutex_;
    std::vector<Route> routes_;
    std::vector<Seen> seen_;
};
