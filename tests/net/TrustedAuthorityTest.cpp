#include "net/CurlGlobal.h"

#include "support/LoopbackServer.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

namespace {

size_t keep(char* data, size_t size, size_t count, void* out)
{
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

} // namespace

// A public host name reached on 127.0.0.1 through a connect-to entry, its certificate signed by
// the test authority that SSL_CERT_FILE names; a name the certificate lacks is refused.
TEST(TrustedAuthority, SslCertFileTrustsTheTestAuthorityForTheNamesOfTheCertificate)
{
    // Read once per process, on the first request: set before any.
    const ScopedEnvironment authority("SSL_CERT_FILE", testAuthorityFile());
    LoopbackServer share(LoopbackServer::Kind::Tls, {"share.example.test"});
    share.server().Get("/file", [](const httplib::Request& request, httplib::Response& response) {
        response.set_content("to " + request.get_header_value("Host"), "text/plain");
    });
    ASSERT_TRUE(share.start());

    struct Row {
        const char* host;
        CURLcode code;
        const char* body;
    };
    const Row rows[] = {
        {"share.example.test", CURLE_OK, "to share.example.test"},
        {"other.example.test", CURLE_PEER_FAILED_VERIFICATION, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.host);
        CurlEasy handle = makeCurlEasy();
        ASSERT_TRUE(handle);
        applyTrustedAuthorities(handle.get());
        CurlSlist connectTo(curl_slist_append(nullptr, share.connectTo(row.host).c_str()));
        std::string body;
        curl_easy_setopt(handle.get(), CURLOPT_URL, (std::string("https://") + row.host + "/file").c_str());
        curl_easy_setopt(handle.get(), CURLOPT_CONNECT_TO, connectTo.get());
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, keep);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, &body);
        EXPECT_EQ(curl_easy_perform(handle.get()), row.code);
        EXPECT_EQ(body, row.body);
    }
}
