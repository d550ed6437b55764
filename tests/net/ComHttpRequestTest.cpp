/*
 * Exercises SendComHttpRequest end to end against local servers. RawHttpServer records each raw
 * request, so tests can check request lines, headers and bodies, while LoopbackServer's httplib
 * handlers are used where the timing of partly written answers matters. Each test fills a
 * ComHttpRequest and points its optional string fields at locals to collect the outputs: headers,
 * Location, cookies received and the updated jar. It then sends and compares both the returned
 * text and what the server saw. Tests that touch cookies clear the process-wide ProcessCookieStore
 * and check it stays empty, because this request path keeps cookies in the caller's jar. The pure
 * helpers HeaderName, HeaderValue and comTimeoutsFor are checked by tables.
 */
#include "net/ComHttpRequest.h"
#include "net/CookieStore.h"
#include "net/HeaderText.h"
#include "platform/TextCodec.h"
#include "support/LoopbackServer.h"
#include "support/RawHttpServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

// HeaderName and HeaderValue split at the first colon and trim spaces on both sides, so "  X-A :
// b: c " gives name "X-A" and value "b: c", keeping the later colon; a line with no colon, or with
// nothing around it, gives two empty strings.
TEST(ComHttpRequest, HeaderNameAndValue)
{
    struct Row {
        const char* line;
        const char* name;
        const char* value;
    };
    const Row rows[] = {
        {"Location:  /next  ", "Location", "/next"},
        {"  X-A : b: c ", "X-A", "b: c"},
        {"no colon here", "", ""},
        {":", "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        EXPECT_EQ(HeaderName(row.line), row.name);
        EXPECT_EQ(HeaderValue(row.line), row.value);
    }
}

// comTimeoutsFor turns the caller's seconds into resolve, connect, send and receive limits in
// milliseconds: a positive n gives n*1000 for every phase (7 gives 7000), zero and negatives other
// than -1 fall back to 15000 each, and -1 gives the uneven set on the last row.
TEST(ComHttpRequest, PhaseTimeouts)
{
    struct Row {
        int seconds;
        ComTimeouts expected;
    };
    const Row rows[] = {
        {0, {15000, 15000, 15000, 15000}}, // left out
        {-5, {15000, 15000, 15000, 15000}},
        {7, {7000, 7000, 7000, 7000}},
        {-1, {0, 60000, 30000, 30000}}, // the request object's own
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.seconds);
        const ComTimeouts got = comTimeoutsFor(row.seconds);
        EXPECT_EQ(got.resolveMs, row.expected.resolveMs);
        EXPECT_EQ(got.connectMs, row.expected.connectMs);
        EXPECT_EQ(got.sendMs, row.expected.sendMs);
        EXPECT_EQ(got.receiveMs, row.expected.receiveMs);
    }
}

TEST(ComHttpRequest, RedirectIsReadOrFollowed)
{
    // The server answers /start with a 302 whose Location value is padded with spaces and answers
    // every other path with a final page, so one exchange can be read both with and without
    // following.
    RawHttpServer server([](const RawRequest& request) {
        if (request.target() == "/start")
            return RawHttpServer::response("moved", "Location:   /final  \r\n", "302 Found");
        return RawHttpServer::response("arrived", "X-End: 1\r\n");
    });
    std::string location = "old";
    std::string headers = "old";
    ComHttpRequest request;
    request.url = server.url("/start");
    // With noRedirect set, the 302 body comes back as the result, location gets the trimmed
    // Location value and headersOut gets the raw header text ending in the blank line.
    request.noRedirect = true;
    request.location = &location;
    request.headersOut = &headers;
    EXPECT_EQ(SendComHttpRequest(request), "moved");
    EXPECT_EQ(location, "/final");
    EXPECT_THAT(headers, StartsWith("Location:   /final  \r\n"));
    EXPECT_THAT(headers, testing::EndsWith("\r\n\r\n"));

    // Following reuses the same request object, so three requests reach the server in all: /start,
    // then /start again and /final.
    request.noRedirect = false;
    EXPECT_EQ(SendComHttpRequest(request), "arrived");
    EXPECT_THAT(headers, StartsWith("X-End: 1\r\n"));
    EXPECT_EQ(location, headers); // no Location line: the whole header text
    EXPECT_EQ(server.requests().size(), 3u);
}

TEST(ComHttpRequest, RequestHeadersAsSetOneByOne)
{
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::response("ok"); });
    const std::string url = server.url("/page?x=1");

    // Pointing requestHeaders at an empty string makes the send fill it with the default block,
    // whose text equals defaultComRequestHeaders for the URL, begins with Referer and Accept and
    // has no trailing CRLF.
    std::string block;
    ComHttpRequest request;
    request.url = url;
    request.requestHeaders = &block;
    EXPECT_EQ(SendComHttpRequest(request), "ok");
    EXPECT_EQ(block, defaultComRequestHeaders(url));
    EXPECT_THAT(block, StartsWith("Referer: " + url + "\r\nAccept: */*\r\n"));
    EXPECT_FALSE(block.ends_with("\r\n"));

    // A caller-given block replaces the defaults wholesale, so the second request carries no
    // Referer and no Content-Type.
    std::string single = "X-Only: 1";
    request.requestHeaders = &single;
    EXPECT_EQ(SendComHttpRequest(request), "ok");

    // The block's empty line is skipped and only the later of the two A headers reaches the wire;
    // the jar string is sent unchanged as a single Cookie header.
    std::string multi = "A: 1\r\n\r\nB: 2\r\nA: 3\r\n";
    std::string jar = "j=1; k=2";
    request.requestHeaders = &multi;
    request.cookies = &jar;
    EXPECT_EQ(SendComHttpRequest(request), "ok");

    const std::vector<RawRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].value("Referer"), url);
    EXPECT_EQ(seen[0].value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_THAT(seen[0].value("User-Agent"), StartsWith("Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1; 125LA;"));
    EXPECT_EQ(seen[0].requestLine, "GET /page?x=1 HTTP/1.1");
    EXPECT_EQ(seen[1].value("X-Only"), "1");
    EXPECT_THAT(seen[1].values("Referer"), IsEmpty());
    EXPECT_THAT(seen[1].values("Content-Type"), IsEmpty());
    EXPECT_THAT(seen[2].values("A"), ElementsAre("3")); // a later header of the same name replaces
    EXPECT_EQ(seen[2].value("B"), "2");
    EXPECT_THAT(seen[2].values("Cookie"), ElementsAre("j=1; k=2"));
}

TEST(ComHttpRequest, BodiesByVerb)
{
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::response("ok"); });
    ComHttpRequest request;
    request.url = server.url("/in");
    request.usePost = HttpVerb::Post;
    request.body = "text=1";
    EXPECT_EQ(SendComHttpRequest(request), "ok");
    // byteBody is set while body still holds "text=1", yet the server sees the ten binary bytes,
    // so byteBody wins when both are present; the length constructor keeps the embedded zero byte.
    request.byteBody = std::string("\0\x01\xff binary", 10);
    EXPECT_EQ(SendComHttpRequest(request), "ok");
    // A GET with a body still sends that body.
    request.usePost = HttpVerb::Get;
    request.byteBody.clear();
    request.body = "also=1";
    EXPECT_EQ(SendComHttpRequest(request), "ok");
    // A verb value outside the named ones goes out as GET, and with both bodies empty no
    // Content-Length header is sent.
    request.usePost = static_cast<HttpVerb>(2);
    request.body.clear();
    EXPECT_EQ(SendComHttpRequest(request), "ok");

    const std::vector<RawRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].requestLine, "POST /in HTTP/1.1");
    EXPECT_EQ(seen[0].body, "text=1");
    EXPECT_EQ(seen[1].body, std::string("\0\x01\xff binary", 10));
    EXPECT_EQ(seen[2].requestLine, "GET /in HTTP/1.1"); // a GET sends its body too
    EXPECT_EQ(seen[2].body, "also=1");
    EXPECT_EQ(seen[3].requestLine, "GET /in HTTP/1.1");
    EXPECT_THAT(seen[3].values("Content-Length"), IsEmpty());
}

TEST(ComHttpRequest, AnswerCookiesAreMergedIntoTheJarAndNotIntoTheStore)
{
    // Clearing the process-wide store lets the last check see only what this exchange might have
    // added.
    ProcessCookieStore::instance().clear();
    RawHttpServer server([](const RawRequest&) {
        return RawHttpServer::response("ok",
                                       "Set-Cookie: b=3; path=/\r\nSet-Cookie: a=deleted; expires=Thu, 01 Jan 1970 "
                                       "00:00:01 GMT\r\nSet-Cookie: new = 5 ; HttpOnly\r\n");
    });
    // The expected merge puts answer cookies first, in the order set and with spaces around name
    // and value trimmed (new = 5 becomes new=5); a cookie set to deleted drops a, b=3 replaces
    // b=2, and untouched jar entries follow, giving "b=3; new=5; c=4".
    std::string jar = "a=1; b=2; c=4";
    std::string received = "old";
    ComHttpRequest request;
    request.url = server.url();
    request.cookies = &jar;
    // cookiesOut gets every Set-Cookie name=value as sent, the deleted one included, each followed
    // by a semicolon with no space.
    request.cookiesOut = &received;
    EXPECT_EQ(SendComHttpRequest(request), "ok");
    EXPECT_EQ(jar, "b=3; new=5; c=4");
    EXPECT_EQ(received, "b=3;a=deleted;new=5;");
    ASSERT_EQ(server.requests().size(), 1u);
    // The request itself carries the jar as it stood before the answer.
    EXPECT_EQ(server.requests()[0].value("Cookie"), "a=1; b=2; c=4");
    EXPECT_FALSE(ProcessCookieStore::instance().cookieString(server.url()).has_value());
}

TEST(ComHttpRequest, Utf8AnswersAreConvertedWhenTheyOrTheirHeadersSaySo)
{
    const std::string chinese = "\xE4\xB8\xAD\xE6\x96\x87"; // 中文 in UTF-8
    const std::string meta = "<meta charset=utf-8>";
    struct Row {
        const char* name;
        std::string body;
        std::string headerLines;
        bool converted;
    };
    // A body marker is found when it starts at byte 498 but not at byte 499, and header detection
    // needs the lower-case charset=utf-8 text.
    const Row rows[] = {
        {"meta tag near the start", meta + chinese, "", true},
        {"marker starting at byte 498", std::string(498, ' ') + "charset=utf-8" + chinese, "", true},
        {"marker starting at byte 499", std::string(499, ' ') + "charset=utf-8" + chinese, "", false},
        {"headers say so", chinese, "Content-Type: text/html; charset=utf-8\r\n", true},
        {"upper-case declaration is not seen", chinese, "Content-Type: text/html; charset=UTF-8\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RawHttpServer server([&](const RawRequest&) { return RawHttpServer::response(row.body, row.headerLines); });
        ComHttpRequest request;
        request.url = server.url();
        const std::string result = SendComHttpRequest(request);
        if (row.converted) {
            EXPECT_THAT(result, testing::EndsWith(gbk(chinese)));
            // The six UTF-8 bytes of the two characters become four GBK bytes, so a converted
            // result is exactly two bytes shorter than the body.
            EXPECT_EQ(result.size(), row.body.size() - 2);
        } else {
            EXPECT_EQ(result, row.body);
        }
    }
}

TEST(ComHttpRequest, FailedExchangesGiveEmptyTexts)
{
    // The slow handler pauses ten seconds, far past the one-second time-out of its row.
    RawHttpServer slow([&slow](const RawRequest&) {
        slow.pause(10s);
        return RawHttpServer::response("late");
    });
    struct Row {
        const char* name;
        std::string url;
        int timeoutSeconds;
    };
    const Row rows[] = {
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort()) + "/", 0},
        {"unknown host", "http://no-such-host.invalid/", 0},
        {"receive time-out", slow.url(), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The jar starts with spaces around a = 1 and even a failed exchange rewrites it as "a=1;
        // b=2", while each output string starts as "old", so the checks prove every one is cleared
        // to empty.
        std::string jar = "a = 1; b=2";
        std::string headers = "old";
        std::string location = "old";
        std::string received = "old";
        ComHttpRequest request;
        request.url = row.url;
        request.timeoutSeconds = row.timeoutSeconds;
        request.cookies = &jar;
        request.cookiesOut = &received;
        request.headersOut = &headers;
        request.location = &location;
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(SendComHttpRequest(request), "");
        // The three-second bound shows a failure returns without waiting out the slow server's
        // pause or the 15-second fallback limits.
        EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
        EXPECT_EQ(headers, "");
        EXPECT_EQ(location, "");
        EXPECT_EQ(received, "");
        EXPECT_EQ(jar, "a=1; b=2");
    }
}

TEST(ComHttpRequest, ProxyCredentialsGoToTheProxyOrTheServer)
{
    RawHttpServer proxy([](const RawRequest& request) {
        if (request.value("Proxy-Authorization").empty() && request.value("Authorization").empty())
            return RawHttpServer::response(
                "", "Proxy-Authenticate: Basic realm=\"p\"\r\nWWW-Authenticate: Basic realm=\"s\"\r\n",
                request.target().find("/server") != std::string::npos ? "401 Unauthorized"
                                                                      : "407 Proxy Authentication Required");
        return RawHttpServer::response("through");
    });
    ComHttpRequest request;
    // The origin host is never looked up, because every request goes to the proxy and the first
    // request line carries the full absolute URL.
    request.url = "http://origin.invalid/proxy";
    request.proxy = "127.0.0.1:" + std::to_string(proxy.port());
    request.proxyUser = "u";
    request.proxyPassword = "p";
    EXPECT_EQ(SendComHttpRequest(request), "through");
    request.url = "http://origin.invalid/server";
    // With CredentialsFor::Server, the same user and password answer the 401 as an Authorization
    // header instead of Proxy-Authorization.
    request.proxyCredentialFlags = CredentialsFor::Server;
    EXPECT_EQ(SendComHttpRequest(request), "through");

    const std::vector<RawRequest> seen = proxy.requests();
    // Each send makes at least a challenge and a retry; the first retry carries the Basic
    // credential in Proxy-Authorization, and the last one carries it only in Authorization.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0].requestLine, "GET http://origin.invalid/proxy HTTP/1.1");
    EXPECT_EQ(seen[1].value("Proxy-Authorization"), "Basic dTpw");
    EXPECT_EQ(seen.back().value("Authorization"), "Basic dTpw");
    EXPECT_THAT(seen.back().values("Proxy-Authorization"), IsEmpty());
}

TEST(ComHttpRequest, RedirectStepsCarryTheJarMergedWithWhatEarlierStepsSet)
{
    // Each hop sets cookies: the first replaces a and deletes b, the second adds c and replaces a
    // again, and the final page sets z.
    RawHttpServer server([](const RawRequest& request) {
        if (request.target() == "/start")
            return RawHttpServer::response("",
                                           "Location: /middle\r\nSet-Cookie: a=2; path=/\r\n"
                                           "Set-Cookie: b=deleted; expires=Thu, 01 Jan 1970 00:00:01 GMT\r\n",
                                           "302 Found");
        if (request.target() == "/middle")
            return RawHttpServer::response("",
                                           "Location: /end\r\nSet-Cookie: c=3; path=/\r\n"
                                           "Set-Cookie: a=5; path=/\r\n",
                                           "302 Found");
        return RawHttpServer::response("arrived", "Set-Cookie: z=9; path=/\r\n");
    });
    ProcessCookieStore::instance().clear();
    std::string jar = "a=1; b=2; d=4";
    std::string received;
    ComHttpRequest request;
    request.url = server.url("/start");
    request.cookies = &jar;
    request.cookiesOut = &received;
    EXPECT_EQ(SendComHttpRequest(request), "arrived");

    const std::vector<RawRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // Each hop sends the jar merged with every cookie set by earlier hops, newest first: hop two
    // sends a=2 ahead of the untouched d=4, and hop three sends c=3 and a=5 ahead of d=4.
    EXPECT_THAT(seen[0].values("Cookie"), ElementsAre("a=1; b=2; d=4"));
    EXPECT_THAT(seen[1].values("Cookie"), ElementsAre("a=2; d=4")); // b deleted, a replaced
    EXPECT_THAT(seen[2].values("Cookie"), ElementsAre("c=3; a=5; d=4"));
    // The caller's jar takes the final answer's cookies, as the request object hands back only those.
    EXPECT_EQ(received, "z=9;");
    // The replace and delete from the middle hops never reach the caller's jar, so a=1 and b=2
    // come back with z=9 in front.
    EXPECT_EQ(jar, "z=9; a=1; b=2; d=4");
    EXPECT_FALSE(ProcessCookieStore::instance().cookieString(server.url()).has_value());
}

TEST(ComHttpRequest, RedirectedRequestsWithABodyGoOnAsTheirStatusSays)
{
    RawHttpServer server([](const RawRequest& request) {
        if (request.target() == "/found")
            return RawHttpServer::response("", "Location: /end\r\n", "302 Found");
        if (request.target() == "/see-other")
            return RawHttpServer::response("", "Location: /end\r\n", "303 See Other");
        if (request.target() == "/temporary")
            return RawHttpServer::response("", "Location: /end\r\n", "307 Temporary Redirect");
        return RawHttpServer::response("arrived");
    });
    struct Row {
        const char* path;
        HttpVerb usePost;
        const char* secondLine;
        const char* secondBody;
    };
    // A 302 or 303 turns a POST into a bodiless GET, while a 307 repeats the method and the body.
    const Row rows[] = {
        {"/found", HttpVerb::Post, "GET /end HTTP/1.1", ""},
        {"/see-other", HttpVerb::Post, "GET /end HTTP/1.1", ""},
        {"/temporary", HttpVerb::Post, "POST /end HTTP/1.1", "v=1"},
        {"/temporary", HttpVerb::Get, "GET /end HTTP/1.1", "v=1"}, // a GET with a body is repeated as it was
    };
    // The server and its request log are shared across rows, so before holds the count so far and
    // each row expects exactly two new requests: the redirect and its follow-up.
    size_t before = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.path) + (row.usePost == HttpVerb::Post ? " POST" : " GET"));
        ComHttpRequest request;
        request.url = server.url(row.path);
        request.usePost = row.usePost;
        request.body = "v=1";
        EXPECT_EQ(SendComHttpRequest(request), "arrived");
        const std::vector<RawRequest> seen = server.requests();
        ASSERT_EQ(seen.size(), before + 2);
        EXPECT_EQ(seen[before + 1].requestLine, row.secondLine);
        EXPECT_EQ(seen[before + 1].body, row.secondBody);
        before = seen.size();
    }
}

TEST(ComHttpRequest, AHeaderBlockWithoutAnAgentGetsTheDefaultOne)
{
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::response("ok"); });
    // The default agent is the line at index 3 of the default block.
    const std::string defaultAgent =
        HeaderValue(splitLines(defaultComRequestHeaders(server.url()))[3]); // the default block's agent
    ASSERT_THAT(defaultAgent, StartsWith("Mozilla/4.0 (compatible; MSIE 9.0;"));
    // The loop variable is a copy because requestHeaders takes a non-const pointer into it.
    for (std::string block : {std::string("X-Only: 1"), std::string("Referer: r\r\nAccept: */*"),
                              std::string("User-Agent: mine/1.0\r\nX-Only: 1")}) {
        ComHttpRequest request;
        request.url = server.url();
        request.requestHeaders = &block;
        EXPECT_EQ(SendComHttpRequest(request), "ok");
    }
    const std::vector<RawRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 3u);
    // A block without User-Agent gets exactly one, the default, even when it otherwise mirrors the
    // default's first lines, and a block naming its own agent keeps only that one.
    EXPECT_THAT(seen[0].values("User-Agent"), ElementsAre(defaultAgent));
    EXPECT_THAT(seen[1].values("User-Agent"), ElementsAre(defaultAgent));
    EXPECT_THAT(seen[2].values("User-Agent"), ElementsAre("mine/1.0"));
}

TEST(ComHttpRequest, PhaseTimeOutsHoldToATenthOfASecond)
{
    using Clock = std::chrono::steady_clock;
    // Silent before its answer, or stalling after part of its body; the stall starts once the
    // first part is out, which the server notes.
    std::atomic<Clock::rep> stalledAt{0};
    LoopbackServer server;
    // /silent sleeps three seconds before any answer, longer than either time-out tried.
    server.server().Get("/silent", [](const httplib::Request&, httplib::Response& res) {
        std::this_thread::sleep_for(3s);
        res.set_content("late", "text/plain");
    });
    server.server().Get("/stall", [&stalledAt](const httplib::Request&, httplib::Response& res) {
        // The provider promises 100 bytes, writes the first 10 on its first call and notes the
        // time, then on the next call sleeps and gives up.
        res.set_content_provider(100, "text/plain", [&stalledAt](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) {
                std::this_thread::sleep_for(3s);
                return false;
            }
            const bool written = sink.write("first part", 10);
            stalledAt = Clock::now().time_since_epoch().count();
            return written;
        });
    });
    ASSERT_TRUE(server.start());
    struct Row {
        const char* path;
        int seconds;
    };
    for (const Row& row : {Row{"/silent", 1}, Row{"/silent", 2}, Row{"/stall", 1}}) {
        SCOPED_TRACE(std::string(row.path) + " " + std::to_string(row.seconds) + " s");
        stalledAt = 0;
        std::string headers = "old";
        ComHttpRequest request;
        request.url = server.url(row.path);
        request.timeoutSeconds = row.seconds;
        request.headersOut = &headers;
        const Clock::time_point started = Clock::now();
        EXPECT_EQ(SendComHttpRequest(request), "");
        const Clock::time_point ended = Clock::now();
        // For /stall the limit is timed from when the first part went out, as it bounds a gap in
        // receiving rather than the whole exchange; for /silent it runs from the send.
        const Clock::time_point from = stalledAt != 0 ? Clock::time_point(Clock::duration(stalledAt.load())) : started;
        EXPECT_EQ(headers, "");
        // Each failure must land no more than 10 ms early and under 100 ms late, so 1 s gives a
        // window from 990 ms up to 1100 ms.
        EXPECT_GE(ended - from, std::chrono::seconds(row.seconds) - 10ms);
        EXPECT_LT(ended - from, std::chrono::seconds(row.seconds) + 100ms);
    }
}
