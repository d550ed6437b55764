#include "net/ComHttpRequest.h"
#include "net/HttpRequest.h"
#include "net/Logging.h"
#include "support/RawHttpServer.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>

using testing::AllOf;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Not;

namespace {

std::mutex capturedMutex;
std::string captured; // every message of the langque categories, one a line

void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    if (context.category == nullptr || !QByteArray(context.category).startsWith("langque."))
        return;
    const std::lock_guard lock(capturedMutex);
    captured += std::string(context.category) + ": " + message.toStdString() + "\n";
}

// Installs the capture and the given rules for the life of a test.
class FailureLoggingTest : public testing::Test {
protected:
    void SetUp() override
    {
        captured.clear();
        previous_ = qInstallMessageHandler(capture);
    }
    void TearDown() override
    {
        QLoggingCategory::setFilterRules({});
        qInstallMessageHandler(previous_);
    }
    static std::string log()
    {
        const std::lock_guard lock(capturedMutex);
        return captured;
    }

private:
    QtMessageHandler previous_ = nullptr;
};

// Each request operation, sending url.
struct Operation {
    const char* name;
    std::function<void(const std::string& url)> send;
};

const Operation operations[] = {
    {"SendHttpRequest",
     [](const std::string& url) {
         HttpRequest request;
         request.url = url;
         request.timeoutSeconds = 10;
         SendHttpRequest(request);
     }},
    {"SendComHttpRequest",
     [](const std::string& url) {
         ComHttpRequest request;
         request.url = url;
         request.timeoutSeconds = 10;
         SendComHttpRequest(request);
     }},
};

} // namespace

TEST_F(FailureLoggingTest, ARefusedRequestLogsLibcurlsCodeAndTheAddressOnlyWhenSwitchedOn)
{
    const std::string address = "http://127.0.0.1:" + std::to_string(closedPort()) + "/share/file";
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        captured.clear();
        QLoggingCategory::setFilterRules({}); // off by default
        operation.send(address + "?key=secret#part");
        EXPECT_THAT(log(), IsEmpty());

        QLoggingCategory::setFilterRules("langque.*.debug=true");
        operation.send(address + "?key=secret#part");
        EXPECT_THAT(log(),
                    AllOf(HasSubstr("langque.net: request failed: libcurl code 7 (Couldn't connect to server)"),
                          HasSubstr(address + ", HTTP status 0"), Not(HasSubstr("secret"))));
    }
}

TEST_F(FailureLoggingTest, TheAddressIsLoggedWithoutItsCredentials)
{
    QLoggingCategory::setFilterRules("langque.net.debug=true");
    const std::string port = std::to_string(closedPort());
    ComHttpRequest request;
    request.url = "http://someone:password@127.0.0.1:" + port + "/path";
    SendComHttpRequest(request);
    EXPECT_THAT(
        log(),
        AllOf(HasSubstr("http://127.0.0.1:" + port + "/path"), Not(HasSubstr("someone")), Not(HasSubstr("password"))));
}

TEST_F(FailureLoggingTest, AnErrorStatusIsLoggedThoughTheBodyComesBack)
{
    RawHttpServer server([](const RawRequest&) { return RawHttpServer::response("gone", {}, "404 Not Found"); });
    QLoggingCategory::setFilterRules("langque.net.debug=true");
    for (const Operation& operation : operations) {
        SCOPED_TRACE(operation.name);
        captured.clear();
        operation.send(server.url("/missing"));
        EXPECT_THAT(log(), HasSubstr("HTTP status 404 from " + server.url("/missing")));
    }
}

TEST(LoggableAddress, KeepsSchemeHostPortAndPathOnly)
{
    const struct {
        const char* url;
        const char* logged;
    } rows[] = {
        {"http://host:8080/a/b?key=1&code=2#top", "http://host:8080/a/b"},
        {"https://user:secret@host/a", "https://host/a"},
        {"http://user@host", "http://host"},
        {"http://host/a@b/c", "http://host/a@b/c"},
        {"host/path#x", "host/path"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(loggableAddress(row.url).toStdString(), row.logged) << row.url;
}
