// LANGQUE_CONNECT_TO: addresses of real-looking hosts reach loopback stand-ins, with their Host
// lines, TLS names and cookies those of the address asked for. The variable is read once per
// process, so every request that relies on it is in the one test below.

#include "net/ConnectionRedirect.h"
#include "net/ComHttpRequest.h"
#include "net/CookieStore.h"
#include "net/CurlGlobal.h"
#include "net/HttpRequest.h"
#include "support/LoopbackServer.h"
#include "support/RawHttpServer.h"
#include "support/ScopedEnvironment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

size_t discard(char*, size_t size, size_t count, void*)
{
    return size * count;
}

} // namespace

TEST(ConnectionRedirect, ListEntries)
{
    EXPECT_THAT(parseConnectionRedirects(" a.com:80:127.0.0.1:8080 ,, b.com:443:127.0.0.1:8443,"),
                ElementsAre("a.com:80:127.0.0.1:8080", "b.com:443:127.0.0.1:8443"));
    EXPECT_THAT(parseConnectionRedirects("::127.0.0.1:9"), ElementsAre("::127.0.0.1:9"));
    EXPECT_TRUE(parseConnectionRedirects("").empty());
    EXPECT_TRUE(parseConnectionRedirects(" , ").empty());
}

TEST(ConnectionRedirect, RealLookingAddressesReachLoopbackStandIns)
{
    const std::string host = "pan.example.com";
    RawHttpServer plain([](const RawRequest& request) {
        return RawHttpServer::response("plain " + request.target(), "Set-Cookie: sid=1; path=/\r\n");
    });
    LoopbackServer tls(LoopbackServer::Kind::Tls, {host});
    tls.server().Get("/secure", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content("tls " + req.get_header_value("Host"), "text/plain");
    });
    ASSERT_TRUE(tls.start());

    const std::string list = host + ":80:127.0.0.1:" + std::to_string(plain.port()) + "," + tls.connectTo(host);
    const ScopedEnvironment redirects("LANGQUE_CONNECT_TO", list);
    ASSERT_EQ(connectionRedirects().size(), 2u); // read now, once
    setTrustedAuthorityFile(testAuthorityFile());
    ProcessCookieStore::instance().clear();

    HttpRequest request;
    request.url = "http://" + host + "/share/a?b=1";
    EXPECT_EQ(SendHttpRequest(request), "plain /share/a?b=1");
    // The cookie belongs to the address asked for, not to the loopback stand-in.
    EXPECT_EQ(ProcessCookieStore::instance().cookieString("http://" + host + "/").value_or(""), "sid=1");
    EXPECT_FALSE(ProcessCookieStore::instance().cookieString("http://127.0.0.1/").has_value());

    ComHttpRequest com;
    com.url = "http://" + host + "/com";
    EXPECT_EQ(SendComHttpRequest(com), "plain /com");

    request.url = "https://" + host + "/secure";
    EXPECT_EQ(SendHttpRequest(request), "tls " + host);
    com.url = "https://" + host + "/secure";
    EXPECT_EQ(SendComHttpRequest(com), "tls " + host);

    // A handle made elsewhere (the update download) gets the same by the common settings.
    CurlEasy easy = makeCurlEasy();
    applyCommonHandleSettings(easy.get());
    curl_easy_setopt(easy.get(), CURLOPT_URL, ("http://" + host + "/own-handle").c_str());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, discard);
    EXPECT_EQ(curl_easy_perform(easy.get()), CURLE_OK);

    const std::vector<RawRequest> seen = plain.requests();
    ASSERT_EQ(seen.size(), 3u);
    for (const RawRequest& one : seen) {
        SCOPED_TRACE(one.requestLine);
        EXPECT_THAT(one.values("Host"), ElementsAre(host));
    }
    EXPECT_EQ(seen[2].requestLine, "GET /own-handle HTTP/1.1");

    setTrustedAuthorityFile({});
    ProcessCookieStore::instance().clear();
}
