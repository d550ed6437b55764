/*
 * Imitates the service on one plain loopback server. Its fixed paths answer with what setAnswers()
 * last stored, and any other GET, POST, PUT or DELETE gets 404 and is kept in unexpected_. The
 * captcha path gives each request a new session cookie and can delay its answer or hold it open.
 * answers_, the request lists, the session counter, the last cookie and the dropped count are
 * shared with the server threads under mutex_.
 */
#include "support/ServiceStandIn.h"

#include <chrono>
#include <cstdint>

ServiceStandIn::ServiceStandIn()
{
    httplib::Server& server = loopback_.server();
    // A path that answers what the test set, with the content type the service gives it.
    const auto answering = [this](std::string Answers::*answer, const char* contentType) {
        // The member pointer picks which answer the path serves; it is read under the lock at each
        // request, so a setAnswers() call counts from the next request on.
        return [this, answer, contentType](const httplib::Request& request, httplib::Response& response) {
            // record() takes mutex_ itself, so it runs before the lock here.
            record(request, true);
            std::lock_guard lock(mutex_);
            response.set_content(answers_.*answer, contentType);
        };
    };
    server.Get(typesPath, answering(&Answers::types, "text/html; charset=utf-8"));
    server.Get(captchaPath, [this](const httplib::Request& request, httplib::Response& response) {
        record(request, true);
        // The answer is the one set when the request arrived, however long it takes.
        Answers answers;
        std::string cookie;
        {
            std::lock_guard lock(mutex_);
            answers = answers_;
            // Sessions count from 1: the first captcha request gets PHPSESSID=s1, the next s2.
            cookie = "PHPSESSID=s" + std::to_string(++sessions_);
        }
        if (answers.holdCaptcha) {
            response.set_chunked_content_provider(answers.captchaType, [this](size_t, httplib::DataSink& sink) {
                const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (!stopping_ && std::chrono::steady_clock::now() < patience) {
                    if (!sink.is_writable()) {
                        std::lock_guard lock(mutex_);
                        ++dropped_;
                        return false;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                return false;
            });
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(answers.captchaDelayMs));
        {
            // Set only after the delay, so lastCaptchaCookie() names the last captcha whose wait
            // is over.
            std::lock_guard lock(mutex_);
            lastCookie_ = cookie;
        }
        response.set_header("Set-Cookie", cookie + "; path=/");
        response.set_content(answers.captcha, answers.captchaType.c_str());
    });
    server.Post(submitPath, answering(&Answers::submit, "text/html; charset=utf-8"));
    server.Post(recordsPath, answering(&Answers::records, "application/json; charset=utf-8"));
    const auto unknown = [this](const httplib::Request& request, httplib::Response& response) {
        record(request, false);
        response.status = 404;
    };
    // Registered after the fixed paths, which httplib tries first, so these catch only the rest.
    server.Get(".*", unknown);
    server.Post(".*", unknown);
    server.Put(".*", unknown);
    server.Delete(".*", unknown);

    loopback_.start();
}

ServiceStandIn::~ServiceStandIn()
{
    // Lets held captchas end within 10 ms, before the loopback_ member is destroyed and stops its
    // server.
    stopping_ = true;
}

ServiceStandIn::Received ServiceStandIn::record(const httplib::Request& request, bool expected)
{
    Received received{request.method,
                      request.target,
                      request.body,
                      request.get_header_value("Cookie"),
                      request.get_header_value("User-Agent"),
                      request.get_header_value("Content-Type")};
    std::lock_guard lock(mutex_);
    (expected ? received_ : unexpected_).push_back(received);
    return received;
}

void ServiceStandIn::setAnswers(const Answers& answers)
{
    std::lock_guard lock(mutex_);
    answers_ = answers;
}

std::vector<ServiceStandIn::Received> ServiceStandIn::received()
{
    std::lock_guard lock(mutex_);
    return received_;
}

std::vector<ServiceStandIn::Received> ServiceStandIn::unexpected()
{
    std::lock_guard lock(mutex_);
    return unexpected_;
}

std::vector<ServiceStandIn::Received> ServiceStandIn::receivedAt(const std::string& path)
{
    std::lock_guard lock(mutex_);
    std::vector<Received> out;
    // Compares the whole target, query included, so "/x?a=1" does not count for "/x".
    for (const Received& received : received_)
        if (received.target == path)
            out.push_back(received);
    return out;
}

std::string ServiceStandIn::lastCaptchaCookie()
{
    std::lock_guard lock(mutex_);
    return lastCookie_;
}

int ServiceStandIn::droppedCaptchas()
{
    std::lock_guard lock(mutex_);
    return dropped_;
}

std::string bmpImage(int width, int height)
{
    // Rows are padded to a multiple of four bytes: width 5 gives 15 bytes of pixels and 18 per
    // row.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const std::uint32_t pixelBytes = static_cast<std::uint32_t>(rowBytes * height);
    std::string out;
    const auto put16 = [&out](std::uint32_t value) {
        out.push_back(static_cast<char>(value & 0xFF));
        out.push_back(static_cast<char>((value >> 8) & 0xFF));
    };
    const auto put32 = [&](std::uint32_t value) {
        put16(value & 0xFFFF);
        put16(value >> 16);
    };
    // A 14-byte file header and a 40-byte info header make the 54-byte pixel offset; all fields
    // are little-endian through put16 and put32, with 1 plane, 24 bits per pixel and no
    // compression.
    out += "BM";
    put32(54 + pixelBytes);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<std::uint32_t>(width));
    put32(static_cast<std::uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(pixelBytes);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    // Every pixel gets the same three bytes, and each row ends with its padding zeros.
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column)
            out += std::string("\x20\x80\xE0", 3);
        out.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    return out;
}
