#include "CloudDriveStandIn.h"

#include <cstdlib>
#include <thread>

namespace {

// Host names the stand-in's certificate is good for.
constexpr const char* kTlsHosts = "DNS:www.lanzous.com,DNS:drive.wps.cn,DNS:pan.baidu.com,DNS:localhost";

// Paths of the authority certificate the client is told to trust, and of the server certificate
// and key that this authority signs.
struct Certificate {
    std::string authority, cert, key;
};

// Makes a throwaway authority, and a certificate for every host in kTlsHosts signed by it, in a
// new temporary directory by running openssl through the shell. A failing step stops the && chain,
// the shell returns nonzero, and the process aborts, since no TLS server could start without these
// files.
Certificate makeCertificate()
{
    // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable array that
    // ends in them.
    char pattern[] = "/tmp/langque-drives-XXXXXX";
    const std::string dir = ::mkdtemp(pattern);
    Certificate made{dir + "/ca.pem", dir + "/cert.pem", dir + "/key.pem"};
    const std::string command =
        "cd " + dir +
        " && openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 -subj /CN=test-ca"
        " -keyout ca.key -out ca.pem >/dev/null 2>&1"
        " && openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -subj /CN=drives"
        " -keyout key.pem -out req.pem >/dev/null 2>&1"
        " && printf 'subjectAltName=" + std::string(kTlsHosts) + "\\n' > ext.cnf"
        " && openssl x509 -req -in req.pem -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile ext.cnf"
        " -out cert.pem >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        std::abort();
    return made;
}

// Binds to a port the system picks and serves on a detached thread, then spins until the server
// reports it is running, so a request sent right after the return is not refused. The server must
// outlive that thread, which the constructor's static servers do.
template <typename Server>
int startServer(Server& server)
{
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread([&server] { server.listen_after_bind(); }).detach();
    while (!server.is_running())
        std::this_thread::yield();
    return port;
}

// The Host header without its port, so routes match whatever port a request used:
// "drive.test:8443" gives "drive.test". A request with no Host header gives an empty string.
std::string hostOf(const httplib::Request& request)
{
    std::string host = request.get_header_value("Host");
    const size_t colon = host.find(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

} // namespace

CloudDriveStandIn& CloudDriveStandIn::instance()
{
    // Never deleted, so the handlers that capture this object stay valid while the detached server
    // threads run.
    static CloudDriveStandIn* standIn = new CloudDriveStandIn; // lives as long as its detached servers
    return *standIn;
}

CloudDriveStandIn::CloudDriveStandIn()
{
    // As statics, the certificate, both servers and their serving threads exist once per process
    // even if this constructor ran again.
    static const Certificate certificate = makeCertificate();
    static httplib::Server plain;
    static httplib::SSLServer tls(certificate.cert.c_str(), certificate.key.c_str());
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    };
    // SSLServer derives from httplib::Server, so one loop registers the same handler, for every
    // GET and POST path, on both servers.
    for (httplib::Server* server : {&plain, static_cast<httplib::Server*>(&tls)}) {
        server->Get(".*", handler);
        server->Post(".*", handler);
    }
    const int plainPort = startServer(plain);
    const int tlsPort = startServer(tls);
    const std::string redirect =
        ":80:127.0.0.1:" + std::to_string(plainPort) + ",:443:127.0.0.1:" + std::to_string(tlsPort);
    ::setenv("LANGQUE_CONNECT_TO", redirect.c_str(), 1);
    ::setenv("SSL_CERT_FILE", certificate.authority.c_str(), 1);
}

void CloudDriveStandIn::on(const std::string& method, const std::string& host, const std::string& path,
                           Responder responder)
{
    std::lock_guard lock(mutex_);
    // An older route for the same method, host and path stays in the list, but handle takes the
    // last match, so a later call overrides it.
    routes_.push_back({method, host, path, std::move(responder)});
}

void CloudDriveStandIn::reply(const std::string& method, const std::string& host, const std::string& path,
                              const std::string& body, const std::vector<std::string>& setCookies)
{
    // body and setCookies are captured by value, so the caller's strings may go away before a
    // request arrives.
    on(method, host, path, [body, setCookies](const httplib::Request&, httplib::Response& response) {
        for (const std::string& cookie : setCookies)
            response.headers.emplace("Set-Cookie", cookie);
        response.set_content(body, "text/html; charset=utf-8");
    });
}

// After this, every request gets 404 until routes are added again.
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
    // The query is cut off before comparing: "/list?page=2" matches "/list". With no '?', find
    // returns npos and substr keeps the whole target. seen() copies under the lock, so this loop
    // runs without it.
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
        // Each request is recorded, including its query string, even when no route matches.
        seen_.push_back({request.method, hostOf(request), request.target, request.body,
                         request.get_header_value("Cookie"), request.get_header_value("Referer"),
                         request.get_header_value("X-Requested-With")});
        // Matching uses request.path, which has no query, and the last matching route wins.
        for (const Route& route : routes_)
            if (route.method == request.method && route.host == hostOf(request) && route.path == request.path)
                responder = route.responder;
    }
    // The responder is copied out and called after the lock is released, so a responder may itself
    // call on or seen without deadlocking on the non-recursive mutex.
    if (responder)
        responder(request, response);
    else
        response.status = 404;
}
