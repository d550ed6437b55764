#pragma once

#include "net/BackgroundJob.h"
#include "net/HttpRequest.h"
#include "platform/PrivateDirectory.h"
#include "speech/WebVoiceRequest.h"

#include <filesystem>
#include <string>

class MediaCommands;
class SoundOutput;
class SynthesisView;
struct SpeechState;

// The multi-language engine type: the speech comes as an MP3 from the translation web host's
// "/gettts" address, is kept as webAudio, written to tmp.mp3 in a directory of the program's own
// inside the temporary directory and played under the media alias "77". The request runs in the
// background: the window stays in use while the host takes its time.
class WebVoiceRoute {
public:
    // host: host, optionally ":" port; temporaryDirectory: where tmp.mp3's private directory is made,
    // on first use; it goes, with tmp.mp3, when the route does (at exit). sound: where the MP3 is heard
    // (none: taken to be heard).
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
    // Where tmp.mp3 is written; empty when no private directory can be made.
    std::filesystem::path temporaryFile();

private:
    void TakeAnswer(WebSpeechAnswer answer);

    SpeechState& state_;
    SynthesisView& view_;
    MediaCommands& media_;
    std::string host_;
    // Others can write the temporary directory: a tmp.mp3 of theirs there, or anything planted at the
    // name, must not stop this program's speech.
    PrivateDirectory temporaryDirectory_;
    const SoundOutput* sound_;
    ResultJob<WebSpeechAnswer> request_;
};
