#include "speech/SynthesisRun.h"

#include "platform/TextCodec.h"
#include "platform/WavPlayer.h"
#include "speech/Logging.h"
#include "speech/LongTextSpeech.h"
#include "speech/SdkSetUp.h"
#include "speech/SessionParameters.h"
#include "speech/SpeechPlayback.h"
#include "speech/SpeechSdk.h"
#include "speech/SpeechState.h"
#include "speech/SynthesisView.h"
#include "speech/WavWriter.h"

SynthesisRun::SynthesisRun(SpeechSdk& sdk, SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer)
    : SynthesisRun(sdk, state, view, wavPlayer, Limits{})
{
}

SynthesisRun::SynthesisRun(SpeechSdk& sdk, SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer, Limits limits)
    : sdk_(sdk), state_(state), view_(view), wavPlayer_(wavPlayer), limits_(limits),
      webRoute_([this] { view_.SetStatusText(gbk("文本合成失败，请重新输入...")); })
{
}

void SynthesisRun::SetSynthesisBusy(bool busy)
{
    view_.showSynthesisBusy(busy);
}

int SynthesisRun::BeginSynthesisSession()
{
    const auto params = BuildSessionParameters(view_.currentSettings(), view_.voiceList());
    if (!params) { // StartSynthesis checks the settings first; this only guards other callers
        state_.currentSessionId.clear();
        return SpeechSdk::kSdkNotLoaded;
    }
    int errorCode = 0;
    const char* id = sdk_.sessionBegin(*params, &errorCode);
    state_.currentSessionId = id ? id : "";
    return errorCode;
}

void SynthesisRun::StartSynthesis()
{
    // The button is disabled during a run; this guards against a click delivered anyway.
    if (running_)
        return;
    // Only spaces make the window's text empty, as they always have; line breaks go to the engine.
    if (BlankGbkText(view_.synthesisText(), false)) {
        view_.focusSynthesisText();
        view_.SetStatusText(gbk("请输入要合成语音的文本"));
        return;
    }
    if (!SynthesisSettingsComplete(view_.currentSettings(), view_.voiceList())) {
        view_.SetStatusText(gbk("请将合成参数设置完整!"));
        return;
    }
    if (view_.currentSettings().engineType.index == kMultiLanguageEngine) {
        if (webRoute_)
            webRoute_();
        return;
    }
    // Without the library no session can begin: the user hears of the library, not of a refused session.
    if (!sdk_.loaded()) {
        view_.SetStatusText(EngineLibraryFailureText(sdk_));
        return;
    }
    if (!state_.currentSessionId.empty())
        EndSpeechSession(sdk_, state_);
    const int begun = BeginSynthesisSession();
    if (begun != 0 || state_.currentSessionId.empty()) {
        qCDebug(lcSpeech).noquote() << "session not begun, engine code" << begun;
        view_.SetStatusText(gbk("启动会话失败，请检查appid是否可用"));
        return;
    }
    SetSynthesisBusy(true);
    const std::string text = view_.synthesisText();
    if (const int put = sdk_.textPut(state_.currentSessionId, text); put != 0) {
        qCDebug(lcSpeech).noquote() << "text not taken, engine code" << put;
        view_.SetStatusText(gbk("发送转换文本失败"));
        SetSynthesisBusy(false);
        return;
    }
    view_.SetStatusText(gbk("成功发送转换文本,等待返回结果中..."));
    CollectSynthesisAudio(text);
}

void SynthesisRun::CollectSynthesisAudio(const std::string& text)
{
    running_ = true;
    stopRequested_ = false;
    // The header's room is kept in front, so that the finished image needs no second copy.
    std::string image(kWavHeaderBytes, '\0');
    TextTrail trail(text, WavSampleRate(view_.currentSettings().audioFormat));
    const CollectOutcome outcome = collect(image, trail);
    running_ = false;
    stopRequested_ = false;
    if (outcome == CollectOutcome::Stopped)
        return; // the window is closing: neither the engine nor the view is touched again
    if (outcome == CollectOutcome::Failed) {
        view_.SetStatusText(gbk("合成失败，请重试"));
        SetSynthesisBusy(false);
        return;
    }
    image.replace(0, kWavHeaderBytes, WavHeader(image.size() - kWavHeaderBytes, view_.currentSettings().audioFormat));
    wavPlayer_.stopWavPlayback();
    wavPlayer_.playWavImage(image);
    if (played_)
        played_(std::move(trail));
    SetSynthesisBusy(false);
    state_.exportAudio = std::move(image);
    view_.SetStatusText(playedStatusText(sound_, gbk("语音已合成")));
}

// Appends the audio to what `audio` already holds, and to the trail where it stands in the text.
CollectOutcome SynthesisRun::collect(std::string& audio, TextTrail& trail)
{
    // Held apart from currentSessionId, which an event handled between pieces must not redirect.
    const std::string sessionId = state_.currentSessionId;
    const std::size_t before = audio.size();
    return CollectAudio(sdk_, sessionId, limits_, [&](std::string_view piece) {
        // Copied before the window handles events: a close among them ends the session, which frees the piece.
        audio.append(piece);
        // An engine that cannot say leaves the trail empty: nothing will be marked.
        unsigned int offset = 0;
        if (sdk_.audioTextOffset(sessionId, &offset) == 0)
            trail.add((audio.size() - before) / 2, offset);
        view_.SetStatusText(gbk("正在合成语音,请稍候..."));
        view_.processPendingEvents();
        return !stopRequested_;
    });
}
