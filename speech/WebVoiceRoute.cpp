/*
 * Speaks the window's text through the web voice, for the multi-language engine type.
 * SynthesizeViaWeb closes the previous media, reads text, language and speed from the view, and
 * starts the request; TakeAnswer gets the answer, keeps its body in the state, then either reports
 * the failure or writes the audio to a temporary MP3 and plays it under kWebMediaAlias. CancelWait
 * stops a request that is still waiting.
 */
#include "speech/WebVoiceRoute.h"

#include "platform/FileWriter.h"
#include "platform/MediaCommands.h"
#include "platform/TextCodec.h"
#include "speech/Logging.h"
#include "speech/SpeechPlayback.h"
#include "speech/SpeechState.h"
#include "speech/SynthesisView.h"
#include "speech/WebVoiceRequest.h"

WebVoiceRoute::WebVoiceRoute(SpeechState& state, SynthesisView& view, MediaCommands& media, std::string host,
                             std::filesystem::path temporaryDirectory, const SoundOutput* sound)
    : state_(state), view_(view), media_(media), host_(std::move(host)),
      temporaryDirectory_(std::move(temporaryDirectory)), sound_(sound)
{
}

std::string WebVoiceRoute::requestUrl(const std::string& text, const std::string& language, int speed) const
{
    return WebVoiceUrl(host_, text, language, speed);
}

std::filesystem::path WebVoiceRoute::temporaryFile()
{
    const std::filesystem::path& directory = temporaryDirectory_.path();
    // With no temporary directory the path is empty, which TakeAnswer treats as a file that cannot
    // be written.
    return directory.empty() ? directory : directory / "tmp.mp3";
}

std::string WebVoiceRoute::requestHeaders() const
{
    return WebVoiceHeaders(host_);
}

void WebVoiceRoute::SynthesizeViaWeb()
{
    // A previous answer stops playing and lets go of the temporary file.
    CloseMedia(media_, kWebMediaAlias);

    const std::string text = view_.synthesisText();
    const SynthesisSettings settings = view_.currentSettings();
    const std::vector<VoiceEntry>& voices = view_.voiceList();
    const int voice = settings.voiceIndex.index;
    // A voice index outside the list sends an empty language code; the request still goes out.
    const std::string language =
        voice >= 0 && static_cast<size_t>(voice) < voices.size() ? voices[static_cast<size_t>(voice)].voiceCode : "";
    view_.SetStatusText(gbk("正在合成语音,请稍候..."));

    // The fetch captures copies of host, text, language and speed, so it reads nothing from the
    // view while it runs.
    request_.start(
        [host = host_, text, language,
         speed = settings.speed.index](const std::shared_ptr<const CancelSwitch>& cancel) {
            return FetchWebSpeech(host, text, language, speed, cancel);
        },
        [this](WebSpeechAnswer answer) { TakeAnswer(std::move(answer)); });
}

bool WebVoiceRoute::CancelWait()
{
    // With no request waiting, nothing is cancelled and the status stays as it is.
    if (!request_.running())
        return false;
    request_.cancel();
    view_.SetStatusText(gbk("已取消合成"));
    return true;
}

void WebVoiceRoute::TakeAnswer(WebSpeechAnswer answer)
{
    // Every transfer of the program was cancelled: it is closing.
    if (answer.failure == RequestFailure::Cancelled)
        return;
    // Taken before the body is moved out, because speech() reads the body.
    const bool speech = answer.speech();
    // The body is kept even when it is not speech.
    state_.webAudio = std::move(answer.body);
    // The cause is told where it is known; the text is blamed only when the host refused it.
    if (answer.failure == RequestFailure::NoConnection) {
        view_.SetStatusText(gbk("无法连接语音服务器，请检查网络"));
        return;
    }
    if (answer.failure == RequestFailure::NoAnswer) {
        view_.SetStatusText(gbk("语音服务器没有应答，请稍后再试"));
        return;
    }
    // An answer that cannot be written is a failure too: playing would sound an older file.
    const std::filesystem::path file = speech ? temporaryFile() : std::filesystem::path();
    // Playback starts only after the whole answer has been written to the file.
    if (file.empty() || !WriteWholeFile(file, state_.webAudio, {.sharedDirectory = true, .mode = {}})) {
        if (speech)
            qCDebug(lcSpeech).noquote() << "web voice: the audio could not be written to" << file.c_str();
        else
            qCDebug(lcSpeech).noquote() << "web voice: the answer holds no audio (no audio type, or an err_msg)";
        view_.SetStatusText(gbk("文本合成失败，请重新输入..."));
        return;
    }
    view_.SetStatusText(playedStatusText(sound_, gbk("文本已合成...")));
    PlayMediaFile(media_, file, kWebMediaAlias);
}
