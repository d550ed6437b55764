// What a caller hands one service (its cookie jar, its credentials) goes only to the host and port the
// request was made for, however the answers redirect it, through both request operations.
#include "net/ComHttpRequest.h"
#include "net/HttpRequest.h"
#include "support/RawHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// The service on one port and a stranger on another: the service sends its callers to the stranger,
// who sends them back; or to itself under another name.
struct TwoHosts {
    TwoHosts()
        : stranger([this](const RawRequest& request) {
              if (request.target() == "/challenge" && request.value("Authorization").empty())
                  return RawHttpServer::response("who are you", "WWW-Authenticate: Basic realm=\"x\"\r\n",
                                                 "401 Unauthorized");
              return RawHttpServer::response(
                  "", "Location: http://127.0.0.1:" + std::to_string(servicePort.load()) + "/back\r\n", "302 Found");
          }),
          service([this](const RawRequest& request) {
              const std::string target = request.target();
              const std::string elsewhere = "http://127.0.0.1:" + std::to_string(stranger.port());
              if (target == "/start")
                  return RawHttpServer::response("", "Location: " + elsewhere + "/elsewhere\r\n", "302 Found");
              if (target == "/to-name")
                  return RawHttpServer::response(
                      "", "Location: http://localhost:" + std::to_string(servicePort.load()) + "/named\r\n",
                      "302 Found");
              if (target == "/to-challenge")
                  return RawHttpServer::response("", "Location: " + elsewhere + "/challenge\r\n", "302 Found");
              if (target == "/secure" && request.value("Authorization").empty())
                  return RawHttpServer::response("", "WWW-Authenticate: Basic realm=\"x\"\r\n", "401 Unauthorized");
              return RawHttpServer::response("home " + target);
          })
    {
        servicePort = service.port();
    }

    // The Cookie values each server saw, by target, in order.
    static std::vector<std::string> seen(const RawHttpServer& server, const std::string& header)
    {
        std::vector<std::string> lines;
        for (const RawRequest& request : server.requests())
            lines.push_back(request.target() + " " + request.value(header));
        return lines;
    }

    std::atomic<int> servicePort{0};
    RawHttpServer stranger;
    RawHttpServer service;
};

} // namespace

TEST(RedirectOrigin, TheCallersCookiesNeverFollowARedirectToAnotherHostOrPort)
{
    struct Row {
        const char* name;
        std::function<std::string(const std::string& url)> send;
    };
    const auto plain = [](const char* method) {
        return [method](const std::string& url) {
            HttpRequest request;
            request.url = url;
            request.method = method;
            request.body = "x=1";
            request.cookies = "sid=secret";
            return SendHttpRequest(request);
        };
    };
    const Row rows[] = {
        {"GET", plain("GET")},
        {"POST, which goes on as a GET", plain("POST")},
        {"a verb spelled in lower case", plain("get")},
        {"the request object with a jar",
         [](const std::string& url) {
             std::string jar = "sid=secret";
             ComHttpRequest request;
             request.url = url;
             request.cookies = &jar;
             return SendComHttpRequest(request);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TwoHosts hosts;
        // Another port, and back: the cookies come back with the request.
        EXPECT_EQ(row.send(hosts.service.url("/start")), "home /back");
        EXPECT_THAT(TwoHosts::seen(hosts.stranger, "Cookie"), ElementsAre("/elsewhere "));
        // Another name for the same port is another host.
        EXPECT_EQ(row.send(hosts.service.url("/to-name")), "home /named");
        EXPECT_THAT(TwoHosts::seen(hosts.service, "Cookie"),
                    ElementsAre("/start sid=secret", "/back sid=secret", "/to-name sid=secret", "/named "));
    }
}

// Redirects followed here (a verb spelled in lower case, a cookie line) carry the credentials as
// libcurl's own following does: to the service, not to a stranger that asks for them.
TEST(RedirectOrigin, CredentialsAnswerTheServicesChallengeButNotAStrangers)
{
    struct Row {
        const char* name;
        const char* method;
        const char* cookies;
    };
    for (const Row& row : {Row{"a spelled verb", "get", ""}, Row{"a cookie line", "GET", "sid=secret"}}) {
        SCOPED_TRACE(row.name);
        TwoHosts hosts;
        const auto send = [&row](const std::string& url) {
            HttpRequest request;
            request.url = url;
            request.method = row.method;
            request.userName = "me";
            request.password = "secret";
            request.cookies = row.cookies;
            return SendHttpRequest(request);
        };
        EXPECT_EQ(send(hosts.service.url("/secure")), "home /secure");
        EXPECT_EQ(send(hosts.service.url("/to-challenge")), "who are you");
        EXPECT_THAT(TwoHosts::seen(hosts.stranger, "Authorization"), ElementsAre("/challenge "));
        const std::vector<std::string> service = TwoHosts::seen(hosts.service, "Authorization");
        ASSERT_EQ(service.size(), 3u);
        EXPECT_EQ(service[1], "/secure Basic bWU6c2VjcmV0");
    }
}
