/*
 * Runs the program without its window. RunCommandLine parses the options, handles the printing
 * actions, then opens the text input and the output sink before loading the engine. The text is
 * cut into pieces with TextPieces, and each piece is either printed as its reading, fetched from
 * the web voice, or synthesised by SpeakLongText. The exit status follows the first failure in
 * that order, and a successful run ends with the sink's finish. interruptedFile is shared with the
 * signal handler: rememberUnfinished sets it, and onInterruption removes the file it names.
 */
#include "cli/CommandLineRun.h"

#include "cli/AudioFileSink.h"
#include "cli/CommandLineHelp.h"
#include "cli/CommandLineOptions.h"
#include "cli/ExitStatus.h"
#include "cli/ProgressLine.h"
#include "cli/SoundSink.h"
#include "cli/TextInput.h"
#include "net/OutsideHosts.h"
#include "platform/AudioOutput.h"
#include "platform/Mp3Decoder.h"
#include "platform/SettingsPlace.h"
#include "platform/TextCodec.h"
#include "speech/LongTextSpeech.h"
#include "speech/OptionVocabulary.h"
#include "speech/SdkSetUp.h"
#include "speech/SessionParameters.h"
#include "speech/SpeechSdk.h"
#include "speech/TextPieces.h"
#include "speech/VoiceTables.h"
#include "speech/WebVoiceRequest.h"

#include <QtGlobal>

#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// The handler that was installed before, so program messages still reach it.
QtMessageHandler qtHandler = nullptr;

// Qt's own notes (the sound system's connection attempts) would break the one-line messages; the
// program's logging categories, off unless QT_LOGGING_RULES turns them on, still get through.
void programMessagesOnly(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Messages are dropped unless their category starts with the program's prefix.
    if (context.category && std::string_view(context.category).starts_with("langque") && qtHandler)
        qtHandler(type, context, message);
}

void say(const std::string& text)
{
    std::fprintf(stderr, "langque: %s\n", text.c_str());
}

// The unfinished output file, removed when a signal ends the program; the target stays as it was.
char interruptedFile[PATH_MAX];

// Uses only unlink and _exit. _exit skips every destructor, so the target is never committed.
// SIGINT (2) exits with 130.
extern "C" void onInterruption(int signal)
{
    if (interruptedFile[0] != '\0')
        ::unlink(interruptedFile);
    ::_exit(128 + signal);
}

void endOnInterruption()
{
    // sa_flags stays 0 and no signal is blocked while the handler runs.
    struct sigaction action {};
    action.sa_handler = onInterruption;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

void rememberUnfinished(const std::string& path)
{
    // Every signal is blocked while the buffer changes, so the handler never sees half a path. An
    // empty path, or one too long for PATH_MAX, leaves nothing to remove.
    sigset_t all, before;
    sigfillset(&all);
    ::sigprocmask(SIG_BLOCK, &all, &before);
    interruptedFile[0] = '\0';
    if (path.size() < sizeof interruptedFile)
        std::memcpy(interruptedFile, path.c_str(), path.size() + 1);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
}

// The engine with one session open for the options' voice (or, for the web voice, a Chinese one that
// only tells where to cut), ended and released at the end.
class EngineSession {
public:
    EngineSession(const ProgramPaths& paths, const CommandLineOptions& options)
    {
        // Each step depends on the previous one. A failure sets failure_ and returns, and the
        // destructor undoes only what succeeded.
        sdk_.load(paths.libraryDirectories());
        if (!sdk_.loaded()) {
            failure_ = utf8(EngineLibraryFailureText(sdk_));
            return;
        }
        if (const int started = sdk_.init(SdkConfiguration()); started != 0) {
            failure_ = "语音引擎无法启动（错误码 " + std::to_string(started) + "）";
            return;
        }
        initialised_ = true;
        // The same pronunciation dictionary as the window's, beside its settings.
        sdk_.setUserLexicon(FindSettingsPlace(paths).saved.parent_path() / kUserLexiconFileName, nullptr,
                            &skippedLexiconLines_);
        const bool web = options.engineType == kMultiLanguageEngine;
        const std::vector<VoiceEntry> voices = VoicesOfEngineType(web ? 0 : options.engineType);
        const SynthesisSettings settings = CommandLineSynthesisSettings(options);
        const auto parameters = BuildSessionParameters(settings, voices);
        int error = 0;
        // Without parameters no session is begun, and the message shows error code 0.
        const char* id = parameters ? sdk_.sessionBegin(*parameters, &error) : nullptr;
        if (!id || error != 0) {
            failure_ = "语音引擎无法开始会话（错误码 " + std::to_string(error) + "）";
            return;
        }
        session_ = id;
    }

    ~EngineSession()
    {
        // The session is ended before fini, the reverse of setup.
        if (!session_.empty())
            sdk_.sessionEnd(session_, gbk("正常关闭"));
        if (initialised_)
            sdk_.fini();
    }
    EngineSession(const EngineSession&) = delete;
    EngineSession& operator=(const EngineSession&) = delete;

    bool ready() const { return !session_.empty(); }
    const std::string& failure() const { return failure_; }
    SpeechSdk& sdk() { return sdk_; }
    const std::string& session() const { return session_; }
    unsigned int skippedLexiconLines() const { return skippedLexiconLines_; }

private:
    SpeechSdk sdk_;
    bool initialised_ = false;
    std::string session_;
    std::string failure_;
    unsigned int skippedLexiconLines_ = 0;
};

int usageError(const std::string& reason)
{
    say(reason);
    std::fprintf(stderr, "用 langque --help 查看用法。\n");
    return kExitUsage;
}

int printed(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    // A failed flush, e.g. stdout closed by its reader, gives the output status.
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitOutput;
}

constexpr std::size_t kFilePieceBytes = TextPieces::kPieceBytes;
// Played speech starts after its first piece: short pieces, cut at sentence ends all the same.
constexpr std::size_t kPlayedPieceBytes = 256;

int printReading(EngineSession& engine, TextPieces& pieces, const TextInput& input)
{
    bool any = false;
    while (const std::optional<std::string> piece = pieces.next()) {
        // Blank pieces are skipped without calling the engine and do not count as content.
        if (BlankGbkText(*piece))
            continue;
        int error = 0;
        const char* reading = engine.sdk().textReading(engine.session(), *piece, &error);
        if (!reading) {
            say(error == SpeechSdk::kFunctionMissing
                    ? "这个语音引擎库不能显示读音"
                    : "语音引擎无法读这段文本（错误码 " + std::to_string(error) + "）");
            return kExitEngine;
        }
        std::string line = reading;
        // Makes sure each piece's reading ends its own line.
        if (line.empty() || line.back() != '\n')
            line += '\n';
        std::fputs(line.c_str(), stdout);
        any = true;
    }
    // The input's failure is checked before "no content", because a read error also ends the
    // pieces early.
    if (!input.failure().empty()) {
        say(input.failure());
        return kExitInput;
    }
    if (!any) {
        say("文本中没有可以朗读的内容");
        return kExitInput;
    }
    if (engine.skippedLexiconLines() > 0)
        say("发音词典中有 " + std::to_string(engine.skippedLexiconLines()) + " 行无法读取，已跳过");
    return std::fflush(stdout) == 0 ? kExitSuccess : kExitOutput;
}

// The web voice, piece by piece: each answer's MP3 is decoded and handed on.
int speakThroughWeb(const std::string& host, const CommandLineOptions& options, TextPieces& pieces, SpeechSink& sink,
                    SoundSink* sound, bool& any, const std::function<void()>& progress)
{
    const std::vector<VoiceEntry> languages = VoicesOfEngineType(kMultiLanguageEngine);
    // For the web voice, findVoice made voiceIndex an index into the multi-language table.
    const std::string& language = languages.at(static_cast<std::size_t>(options.voiceIndex)).voiceCode;
    while (const std::optional<std::string> piece = pieces.next()) {
        if (BlankGbkText(*piece))
            continue;
        const WebSpeechAnswer answer = FetchWebSpeech(host, *piece, language, options.speed);
        if (answer.failure == RequestFailure::NoConnection) {
            say("无法连接语音服务器 " + host + "，请检查网络");
            return kExitEngine;
        }
        if (answer.failure != RequestFailure::None) {
            say("语音服务器 " + host + " 没有应答，请稍后再试");
            return kExitEngine;
        }
        // Only answers that carry speech are decoded, and only 16-bit samples are passed on to the
        // sink.
        const std::optional<PcmSound> decoded = answer.speech() ? DecodeMp3Bytes(answer.body) : std::nullopt;
        if (!decoded || decoded->sample != PcmSound::Sample::Int16) {
            say("语音服务器没有合成这段文本");
            return kExitEngine;
        }
        if (!sink.write(decoded->data, decoded->sampleRate, decoded->channels)) {
            say(sink.failure());
            return kExitOutput;
        }
        // Marks the piece's end only when playing; a file has nothing to mark.
        if (sound)
            sound->endPiece();
        any = true;
        progress();
    }
    return kExitSuccess;
}

} // namespace

int RunCommandLine(const std::vector<std::string>& arguments, const ProgramPaths& paths, const OutsideHosts& hosts)
{
    // Installed first, so Qt messages from every later step are filtered.
    qtHandler = qInstallMessageHandler(programMessagesOnly);
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    if (!parsed.ok())
        return usageError(parsed.error);
    const CommandLineOptions& options = parsed.options;
    using Action = CommandLineOptions::Action;
    switch (options.action) {
    case Action::Help:
        return printed(CommandLineHelp());
    case Action::Version:
        return printed(CommandLineVersion());
    case Action::ListVoices:
        return printed(VoiceListText());
    case Action::Pinyin:
    case Action::Speak:
        break;
    }
    const bool web = options.engineType == kMultiLanguageEngine;
    // The reading comes from the local engine, so the web voice cannot give it.
    if (options.action == Action::Pinyin && web)
        return usageError("--pinyin 显示本机语音引擎的读音，不能用于多语言引擎的语言");
    // Installed before any temporary file exists, so an interruption never leaves one behind.
    endOnInterruption();

    // Said before the reading starts: the text is read up to its end (or a megabyte) before anything else.
    if (!options.text && (!options.file || options.file->string() == "-") && ::isatty(STDIN_FILENO))
        say("从标准输入读取文本，输入完后按 Ctrl+D");
    std::string failure;
    const std::unique_ptr<TextInput> input = TextInput::open(options, failure);
    if (!input) {
        say(failure);
        return kExitInput;
    }

    // Where the speech goes is settled first: an output that cannot be written fails before any work.
    std::unique_ptr<AudioFileSink> file;
    std::unique_ptr<AudioOutput> audio;
    std::unique_ptr<SoundSink> sound;
    SpeechSink* sink = nullptr;
    if (options.action == Action::Speak) {
        if (options.output) {
            // The format is dereferenced unchecked because the parser refused unknown extensions.
            // The temporary path is recorded right away, so an interruption from now on removes
            // it.
            file = std::make_unique<AudioFileSink>(*options.output, *AudioFileFormatFor(*options.output));
            sink = file.get();
            rememberUnfinished(file->temporaryPath());
        } else {
            audio = std::make_unique<AudioOutput>();
            sound = std::make_unique<SoundSink>(*audio);
            sink = sound.get();
        }
        // An unwritable output fails before the engine is loaded.
        if (!sink->failure().empty()) {
            say(sink->failure());
            return kExitOutput;
        }
    }

    EngineSession engine(paths, options);
    // The web voice goes on even when the engine failed; it only uses the engine to cut the text.
    if (!web && !engine.ready()) {
        say(engine.failure());
        return kExitEngine;
    }
    TextPieces pieces(
        engine.sdk(), engine.session(),
        [&input](std::string& text, std::size_t most) { return input->read(text, most); },
        options.output || options.action == Action::Pinyin ? kFilePieceBytes : kPlayedPieceBytes);
    if (options.action == Action::Pinyin)
        return printReading(engine, pieces, *input);

    // Progress is drawn only when writing a file with stderr on a terminal.
    ProgressLine progress(stderr, file && ::isatty(STDERR_FILENO));
    const auto showProgress = [&] { progress.update(input->fraction(pieces.consumed()), pieces.consumed()); };
    bool any = false;
    int status = kExitSuccess;
    if (web) {
        status = speakThroughWeb(hosts.webTts, options, pieces, *sink, sound.get(), any, showProgress);
    } else {
        // The engine's audio is mono, at 8000 Hz for format index 0 and 16000 Hz otherwise.
        const int rate = DefaultSynthesisSettings().audioFormat.index == 0 ? 8000 : 16000;
        const LongTextResult result = SpeakLongText(
            engine.sdk(), engine.session(), pieces, AudioCollectionLimits{},
            [&](std::string_view pcm) {
                any = true;
                showProgress();
                // The sink's result is what SpeakLongText gets back for each chunk.
                return sink->write(pcm, rate, 1);
            },
            [&] {
                if (sound)
                    sound->endPiece();
            });
        // A sink failure is reported as an output error whatever the engine's outcome was.
        if (!sink->failure().empty()) {
            status = kExitOutput;
            progress.clear();
            say(sink->failure());
        } else if (result.outcome != LongTextResult::Outcome::Finished) {
            status = kExitEngine;
            progress.clear();
            say("语音引擎无法合成这段文本（错误码 " + std::to_string(result.errorCode) + "）");
        }
    }
    // The line is cleared before any further message, so no message lands on it.
    progress.clear();
    if (status != kExitSuccess)
        return status;
    if (!input->failure().empty()) {
        say(input->failure());
        return kExitInput;
    }
    if (!any) {
        say("文本中没有可以朗读的内容");
        return kExitInput;
    }
    // For a file, this is where the encoder is finished and the temporary file takes the target's
    // place.
    if (!sink->finish()) {
        say(sink->failure());
        return kExitOutput;
    }
    // After finish, the recorded path no longer names an unfinished file, so the handler is told
    // to remove nothing.
    rememberUnfinished({});
    if (file && ::isatty(STDERR_FILENO)) {
        // The summary, with the speech's length and the time taken, is printed only to a terminal.
        const auto length = std::chrono::duration<double>(file->seconds());
        say("已写入 " + options.output->string() + "（语音 "
            + ClockText(std::chrono::duration_cast<std::chrono::steady_clock::duration>(length)) + "，用时 "
            + ClockText(progress.elapsed()) + "）");
    }
    return kExitSuccess;
}
