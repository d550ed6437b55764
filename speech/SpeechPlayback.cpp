/*
 * Free helpers send text media commands and pick the status shown after playing. SpeechPlayback
 * routes stop, pause and export between the WAV player, which carries the engine's speech, and the
 * media commands, which carry the web route's MP3 under kWebMediaAlias. Which result is used is
 * decided on each call from the view's current engine type, so changing the type between synthesis
 * and export changes which buffer is saved.
 */
#include "speech/SpeechPlayback.h"

#include "platform/Dialogs.h"
#include "platform/MediaCommands.h"
#include "platform/SoundOutput.h"
#include "platform/TextCodec.h"
#include "platform/WavPlayer.h"
#include "speech/AudioFileWriter.h"
#include "speech/SpeechState.h"
#include "speech/SynthesisView.h"

std::string playedStatusText(const SoundOutput* sound, const std::string& played)
{
    // A null sound output counts as heard, so the played text is shown.
    return sound == nullptr || sound->available() ? played : gbk("没有声音输出设备，可保存语音");
}

bool PlayMediaFile(MediaCommands& media, const std::filesystem::path& file, const std::string& alias)
{
    // The open's reply is not checked; a failed open shows up only as the play's reply not being
    // kMediaOk.
    media.sendCommand(MediaOpenCommand(file, alias));
    return media.sendCommand("play " + alias) == kMediaOk;
}

bool CloseMedia(MediaCommands& media, const std::string& alias)
{
    return media.sendCommand("close " + alias) == kMediaOk;
}

SpeechPlayback::SpeechPlayback(SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer, MediaCommands& media,
                               Dialogs& dialogs, std::filesystem::path exportDirectory)
    : state_(state), view_(view), wavPlayer_(wavPlayer), media_(media), dialogs_(dialogs),
      exportDirectory_(std::move(exportDirectory))
{
}

void SpeechPlayback::StopPlayback()
{
    wavPlayer_.stopWavPlayback();
    // The close is sent only under the multi-language type, and its result is not used.
    if (view_.currentSettings().engineType.index == kMultiLanguageEngine)
        CloseMedia(media_, kWebMediaAlias);
}

void SpeechPlayback::PauseOrResumePlayback()
{
    const std::optional<WavPlayer::Progress> progress = wavPlayer_.wavProgress();
    // No progress means the WAV player holds nothing, so there is nothing to pause or resume.
    if (!progress)
        return;
    if (progress->paused)
        wavPlayer_.resumeWavPlayback();
    else
        wavPlayer_.pauseWavPlayback();
}

void SpeechPlayback::ExportSpeech()
{
    const bool web = view_.currentSettings().engineType.index == kMultiLanguageEngine;
    // A reference to one of the two buffers in state, chosen by the engine type; an empty one
    // stops the export before any dialog opens.
    const std::string& bytes = web ? state_.webAudio : state_.exportAudio;
    if (bytes.empty()) {
        dialogs_.showMessage(gbk("请先合成语音再进行导出！"));
        return;
    }
    FileDialogRequest request;
    request.save = true;
    request.fileName = web ? gbk("合成语音.mp3") : gbk("合成语音.wav");
    // The engine's speech may also be saved encoded, by the type chosen; the web voice's is its host's MP3.
    request.filter = web ? gbk("文本文档(*.mp3)|*.mp3") : gbk(kEngineSpeechFilter);
    request.directory = exportDirectory_;
    const auto chosen = dialogs_.chooseFile(request);
    if (!chosen)
        return;
    const std::string shownPath = gbk(chosen->string());
    // A name of no known type keeps the WAV, as it always did.
    const AudioFileFormat format =
        web ? AudioFileFormat::Wav : AudioFileFormatFor(*chosen).value_or(AudioFileFormat::Wav);
    const std::string failure = WriteAudioFile(*chosen, bytes, format);
    // An empty failure text means the file was written; only then is the directory remembered for
    // the next dialog.
    if (failure.empty()) {
        dialogs_.rememberDirectory(*chosen);
        dialogs_.showMessage(gbk("导出成功:") + shownPath);
    } else
        dialogs_.showWarning(gbk("导出失败:") + shownPath + gbk("\r\n原因：") + failure);
}
