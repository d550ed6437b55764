#pragma once

#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"

#include <mutex>
#include <string>
#include <vector>

// The product-information service over TLS on 127.0.0.1: deciphers each request, records it, and answers
// the configured fields enciphered with the shared key.
class ProductInfoStandIn {
public:
    enum class Mode { Answer, Tampered, Empty };
    struct Received {
        std::string plain; // the deciphered request
        std::string userAgent;
        bool cookieHeader = false;
        std::string contentType;
    };

    ProductInfoStandIn();

    // The answer's JSON text (UTF-8).
    void answer(const std::string& json, Mode mode = Mode::Answer);
    std::vector<Received> received();
    // "127.0.0.1:PORT"
    std::string host() const;
    std::string endpoint() const;

private:
    LoopbackServer server_{LoopbackServer::Kind::Tls};
    std::mutex mutex_;
    std::string json_;
    Mode mode_ = Mode::Answer;
    std::vector<Received> received_;
};
