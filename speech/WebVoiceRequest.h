#pragma once

#include "net/HttpRequest.h"

#include <memory>
#include <string>

class CancelSwitch;

// One request of the web voice: a GBK text spoken as an MP3 by the translation web host's "/gettts"
// address. Both faces of the program ask the same way.

// The request address for a GBK text, a language code and a speed index (0 = 最慢); host: host,
// optionally ":" port.
std::string WebVoiceUrl(const std::string& host, const std::string& text, const std::string& language, int speed);
// The five header lines sent with it.
std::string WebVoiceHeaders(const std::string& host);

struct WebSpeechAnswer {
    std::string body;
    std::string headers;
    RequestFailure failure = RequestFailure::None;
    // An answer is speech when its header block says "audio" and its body holds no "err_msg".
    bool speech() const;
};

// Sends the request and waits for its answer (at most the request's wait limit, or until cancel is thrown).
WebSpeechAnswer FetchWebSpeech(const std::string& host, const std::string& text, const std::string& language, int speed,
                               std::shared_ptr<const CancelSwitch> cancel = nullptr);
