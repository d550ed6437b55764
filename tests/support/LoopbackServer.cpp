#include "LoopbackServer.h"

LoopbackServer::LoopbackServer(Kind kind, const std::vector<std::string>& extraHostNames) : kind_(kind)
{
    if (kind == Kind::Tls) {
        const TestCertificate& certificate = testCertificate(extraHostNames);
        server_ = std::make_unique<httplib::SSLServer>(certificate.certFile.c_str(), certificate.keyFile.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
}

LoopbackServer::~LoopbackServer()
{
    stop();
}

bool LoopbackServer::start(int port)
{
    if (port == 0) {
        // bind_to_any_port gives the chosen port, or -1 on failure, which the check below turns
        // into false.
        port_ = server_->bind_to_any_port("127.0.0.1");
    } else {
        port_ = server_->bind_to_port("127.0.0.1", port) ? port : -1;
    }
    if (port_ <= 0)
        return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits until the thread is listening, so a request sent right after start() returns finds the
    // server up.
    while (!server_->is_running())
        std::this_thread::yield();
    return true;
}

void LoopbackServer::stop()
{
    server_->stop();
    // There is no thread to join when start() failed or never ran.
    if (thread_.joinable())
        thread_.join();
}

std::string LoopbackServer::host() const
{
    return "127.0.0.1:" + std::to_string(port_);
}

std::string LoopbackServer::url(const std::string& path) const
{
    return std::string(kind_ == Kind::Tls ? "https" : "http") + "://" + host() + path;
}

std::string LoopbackServer::connectTo(const std::string& hostName, int hostPort) const
{
    return hostName + ":" + std::to_string(hostPort) + ":127.0.0.1:" + std::to_string(port_);
}
