#pragma once

#include "net/BackgroundJob.h"
#include "net/HttpRequest.h"

#include <filesystem>
#include <string>

class MediaCommands;
class SoundOutput;
class SynthesisView;
struct SpeechState;

// The multi-language engine type: the speech comes as an MP3 from the translation web host's
// "/gettts" address, is kept as webAudio, written to tmp.mp3 in the temporary directory and
// played under the media alias "77". The request runs in the background: the window stays in use
// while the host takes its time.
class WebVoiceRoute {
public:
    // host: host, optionally ":" port; temporaryDirectory: where tmp.mp3 goes; sound: where the MP3
    // is heard (none: taken to be heard).
    WebVoiceRoute(SpeechState& state, SynthesisView& view, MediaCommands& media, std::string host,
                  std::filesystem::path temporaryDirectory, const SoundOutput* sound = nullptr);

    // Sends the request and returns at once; the answer is looked at, kept and played when it comes.
    // A request still waiting is withdrawn first.
    void SynthesizeViaWeb();
    // Withdraws a request still waiting, at once: nothing of it is kept or played, and the status pane
    // says so. False when none was waiting.
    bool CancelWait();
    bool waiting() const { return request_.running(); }

    // The request address for a GBK text, a language code and a speed index (0 = 最慢).
    std::string requestUrl(const std::string& text, const std::string& language, int speed) const;
    // The five header lines sent with it.
    std::string requestHeaders() const;
    std::filesystem::path temporaryFile() const { return temporaryDirectory_ / "tmp.mp3"; }

private:
    struct Answer {
        std::string body;
        std::string headers;
        RequestFailure failure = RequestFailure::None;
    };
    void TakeAnswer(Answer answer);

    SpeechState& state_;
    SynthesisView& view_;
    MediaCommands& media_;
    std::string host_;
    std::filesystem::path temporaryDirectory_;
    const SoundOutput* sound_;
    BackgroundJob<Answer> request_;
};
