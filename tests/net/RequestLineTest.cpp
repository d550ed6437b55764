// The object name as both request operations put it on the request line: as written, dot segments
// included, with only what a request line cannot carry percent-encoded, and without the fragment.

#include "net/ComHttpRequest.h"
#include "net/HttpRequest.h"
#include "support/RawHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

TEST(RequestLine, ObjectNameTravelsAsWritten)
{
    struct Row {
        const char* name;
        std::string path;
        std::string target;
    };
    const Row rows[] = {
        {"space in a share's file name", "/share/my file.rar", "/share/my%20file.rar"},
        {"dot segments", "/a/../dots?x=1", "/a/../dots?x=1"},
        {"single dots and double slashes", "/./a//b/.", "/./a//b/."},
        {"non-ASCII bytes (GBK)", "/f/\xD6\xD0\xCE\xC4.txt?q=\xCE\xC4", "/f/%D6%D0%CE%C4.txt?q=%CE%C4"},
        {"control bytes and DEL", std::string("/c\t\x01\x7F?v=a b"), "/c%09%01%7F?v=a%20b"},
        {"percent escapes stay as written", "/p%20q?r=%2F%zz", "/p%20q?r=%2F%zz"},
        {"fragment left off", "/page?x=1#part", "/page?x=1"},
        {"no path", "", "/"},
    };
    // A single server answers "ok" to every request and records each one, so the request lines can
    // be checked after all rows have been sent.
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::response("ok"); });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        HttpRequest plain;
        // server.url joins the row's raw path to the server's address, so any encoding seen on the
        // wire comes from the request operation itself.
        plain.url = server.url(row.path);
        EXPECT_EQ(SendHttpRequest(plain), "ok");
        ComHttpRequest com;
        com.url = server.url(row.path);
        EXPECT_EQ(SendComHttpRequest(com), "ok");
    }
    const std::vector<RawRequest> seen = server.requests();
    // Each row sends two requests in turn, the plain one first and then the com one. That is why
    // seen[2*i] belongs to SendHttpRequest and seen[2*i+1] to SendComHttpRequest.
    ASSERT_EQ(seen.size(), 2 * std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Escapes already written, even the malformed %zz, must not be encoded again. An empty
        // path must become "/", and the fragment must never reach the server.
        EXPECT_EQ(seen[2 * i].requestLine, "GET " + rows[i].target + " HTTP/1.1") << "SendHttpRequest";
        EXPECT_EQ(seen[2 * i + 1].requestLine, "GET " + rows[i].target + " HTTP/1.1") << "SendComHttpRequest";
    }
}
