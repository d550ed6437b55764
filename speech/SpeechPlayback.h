#pragma once

#include <filesystem>
#include <string>

class Dialogs;
class MediaCommands;
class SoundOutput;
class SynthesisView;
class WavPlayer;
struct SpeechState;

// The save dialog's file types for the engine's speech (UTF-8): the WAV first, as it always was.
inline constexpr const char* kEngineSpeechFilter =
    "文本文档(*.wav)|*.wav|MP3 音频(*.mp3)|*.mp3|OGG 音频(*.ogg)|*.ogg|FLAC 音频(*.flac)|*.flac";

// The one media alias of the program: the web route's MP3.
inline const std::string kWebMediaAlias = "77";

// The status for a result just handed to a player: `played`, or, where no output device can sound it,
// "没有声音输出设备，可保存语音" (the result is kept for saving all the same). No sound output: taken as heard.
std::string playedStatusText(const SoundOutput* sound, const std::string& played);

// Sends "open \"PATH\" alias NAME", then "play NAME"; true when the play was accepted.
bool PlayMediaFile(MediaCommands& media, const std::filesystem::path& file, const std::string& alias);
// Sends "close NAME"; true when it was accepted.
bool CloseMedia(MediaCommands& media, const std::string& alias);

// "停止播放" and "保存语音".
class SpeechPlayback {
public:
    SpeechPlayback(SpeechState& state, SynthesisView& view, WavPlayer& wavPlayer, MediaCommands& media,
                   Dialogs& dialogs, std::filesystem::path exportDirectory);

    // Stops the WAV; under the multi-language engine type also closes the web MP3.
    void StopPlayback();
    // Holds the engine's sound where it is, or lets a held one go on from there; nothing without
    // one. The web voice's MP3 is not held.
    void PauseOrResumePlayback();
    // Saves the engine's WAV, or under the multi-language engine type the web MP3, where the
    // user chooses. The two results are kept apart: neither is ever written for the other.
    void ExportSpeech();

private:
    SpeechState& state_;
    SynthesisView& view_;
    WavPlayer& wavPlayer_;
    MediaCommands& media_;
    Dialogs& dialogs_;
    std::filesystem::path exportDirectory_;
};
