#pragma once

#include "support/LoopbackServer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

// The maker's feedback service on 127.0.0.1: answers its four paths as the test says and records
// every request it receives. Each captcha fetch sets a new session cookie, "PHPSESSID=s<number>".
class ServiceStandIn {
public:
    struct Received {
        std::string method;
        std::string target;
        std::string body;
        std::string cookie; // the Cookie header, empty when none came
        std::string userAgent;
        std::string contentType;
    };
    struct Answers {
        std::string types;   // UTF-8
        std::string captcha; // image bytes (or anything else)
        std::string captchaType = "image/bmp";
        int captchaDelayMs = 0; // a slow captcha
        // A service that never answers the captcha: its headers go out, its body never does,
        // until the client drops the connection (counted in droppedCaptchas) or the stand-in stops.
        bool holdCaptcha = false;
        std::string submit = "1";
        std::string records; // UTF-8 JSON
    };

    ServiceStandIn();
    ~ServiceStandIn();
    ServiceStandIn(const ServiceStandIn&) = delete;
    ServiceStandIn& operator=(const ServiceStandIn&) = delete;

    // "127.0.0.1:PORT", what LANGQUE_HOST_SERVICE names.
    std::string host() const { return loopback_.host(); }
    int port() const { return loopback_.port(); }

    void setAnswers(const Answers& answers);
    std::vector<Received> received();
    // Requests to any other method or path, which the service would not know.
    std::vector<Received> unexpected();
    // The requests that reached one path.
    std::vector<Received> receivedAt(const std::string& path);
    // The session cookie the last captcha fetch set, e.g. "PHPSESSID=s3"; empty before any.
    std::string lastCaptchaCookie();
    // Held captcha requests whose client went away.
    int droppedCaptchas();

    static constexpr const char* typesPath = "/softapi/index.php/api/Api/gettype";
    static constexpr const char* captchaPath = "/softapi/index.php/api/V/v";
    static constexpr const char* submitPath = "/softapi/index.php/api/Api/submit";
    static constexpr const char* recordsPath = "/softapi/index.php/Api/Api/getInfo";

private:
    Received record(const httplib::Request& request, bool expected);

    std::mutex mutex_;
    Answers answers_;
    std::vector<Received> received_;
    std::vector<Received> unexpected_;
    int sessions_ = 0;
    std::string lastCookie_;
    int dropped_ = 0;
    std::atomic<bool> stopping_{false};
    LoopbackServer loopback_; // last: stopped before the fields its handlers use go
};

// A small uncompressed 24-bit BMP of the given size, every pixel the same colour.
std::string bmpImage(int width, int height);
