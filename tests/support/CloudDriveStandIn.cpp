/*
 * Serves every cloud drive host from two loopback servers, one plain and one TLS, that share one
 * handler. The constructor starts both and points the connection redirect and the certificate file
 * at them. Tests then add routes with on() or reply(), and handle() records each request in seen_
 * and answers with the route matching method, Host and path, or with 404. routes_ and seen_ are
 * shared with the server threads under mutex_.
 */
#include "CloudDriveStandIn.h"

#include <cstdlib>

namespace {

// Host names the stand-in's certificate is good for, beside 127.0.0.1 and localhost.
const std::vector<std::string> kTlsHosts = {"www.lanzous.com", "drive.wps.cn", "pan.baidu.com"};

// The Host header without its port: "drive.wps.cn:443" gives "drive.wps.cn", and a request without
// the header gives an empty name.
std::string hostOf(const httplib::Request& request)
{
    std::string host = request.get_header_value("Host");
    const size_t colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

} // namespace

CloudDriveStandIn& CloudDriveStandIn::instance()
{
    static CloudDriveStandIn* standIn = new CloudDriveStandIn; // outlives its servers, which stop at exit
    return *standIn;
}

CloudDriveStandIn::CloudDriveStandIn() : plain_(LoopbackServer::Kind::Plain), tls_(LoopbackServer::Kind::Tls, kTlsHosts)
{
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    for (LoopbackServer* server : {&plain_, &tls_}) {
        server->server().Get(".*", handler);
        server->server().Post(".*", handler);
        server->start();
    }
    const std::string redirect = plain_.connectTo("", 80) + "," + tls_.connectTo("", 443);
    ::setenv("LANGQUE_CONNECT_TO", redirect.c_str(), 1);
    ::setenv("SSL_CERT_FILE", testAuthorityFile().c_str(), 1);
}

void CloudDriveStandIn::on(const std::string& method, const std::string& host, const std::string& path,
                           Responder responder)
{
    std::lock_guard lock(mutex_);
    routes_.push_back({method, host, path, std::move(responder)});
}

void CloudDriveStandIn::reply(const std::string& method, const std::string& host, const std::string& path,
                              const std::string& body, const std::vector<std::string>& setCookies)
{
    // Body and cookies are captured by value, and each cookie becomes a Set-Cookie header line of
    // its own.
    on(method, host, path, [body, setCookies](const httplib::Request&, httplib::Response& response) {
        for (const std::string& cookie : setCookies)
            response.headers.emplace("Set-Cookie", cookie);
        response.set_content(body, "text/html; charset=utf-8");
    });
}

void CloudDriveStandIn::reset()
{
    std::lock_guard lock(mutex_);
    routes_.clear();
    seen_.clear();
}

std::vector<CloudDriveStandIn::Seen> CloudDriveStandIn::seen()
{
    std::lock_guard lock(mutex_);
    return seen_;
}

std::vector<CloudDriveStandIn::Seen> CloudDriveStandIn::seenAt(const std::string& path)
{
    std::vector<Seen> found;
    // Compares the target up to its '?', so "/a?x=1" counts for "/a"; a target without '?' is
    // compared whole.
    for (const Seen& request : seen())
        if (request.target.substr(0, request.target.find('?')) == path)
            found.push_back(request);
    return found;
}

void CloudDriveStandIn::handle(const httplib::Request& request, httplib::Response& response)
{
    Responder responder;
    {
        std::lock_guard lock(mutex_);
        seen_.push_back({request.method, hostOf(request), request.target, request.body,
                         request.get_header_value("Cookie"), request.get_header_value("Referer"),
                         request.get_header_value("X-Requested-With")});
        // Routes match on the query-free path; the loop does not stop at a match, so a later route
        // for the same method, host and path wins over an earlier one.
        for (const Route& route : routes_)
            if (route.method == request.method && route.host == hostOf(request) && route.path == request.path)
                responder = route.responder;
    }
    // Runs after the lock is released, so a responder may itself call on(), seen() or reset()
    // without blocking on mutex_.
    if (responder)
        responder(request, response);
    else
        response.status = 404;
}
