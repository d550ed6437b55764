// The command line speaking a long Chinese text (200 KB of GBK by default) into a file of each format:
// wall time and peak memory of the program, next to the engine's own time for the same pieces through
// the same six functions (nothing encoded or written).
// Each figure is the best of a few rounds, taken in turn, so that a busy machine weighs on each alike.
//   cli_bench [kilobytes] [rounds] [formats...]      e.g. cli_bench 200 3 wav mp3 opus
#include "cli/CommandLineOptions.h"
#include "platform/TextCodec.h"
#include "speech/AudioCollection.h"
#include "speech/LongTextSpeech.h"
#include "speech/SdkSetUp.h"
#include "speech/SessionParameters.h"
#include "speech/SpeechSdk.h"
#include "speech/TextPieces.h"
#include "speech/VoiceTables.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Seconds elapsed on the steady clock, with fractions.
double since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Prose of varied sentences, numbers and a little Latin, repeated to the length.
std::string chapter(std::size_t bytes)
{
    const char* sentences[] = {
        "清晨的薄雾还没有散去，村口的老槐树下已经聚了几个人。",
        "他们谈论着今年的收成，说二零二三年的雨水比往年多了百分之十五。",
        "银行的行长走过来，笑着问大家最近过得好不好？",
        "孩子们背着书包，一路小跑着去学校，生怕迟到。",
        "远处传来火车的汽笛声，那是开往北京的K386次列车。",
        "老王说：\"这日子啊，一天比一天好了！\"",
        "她打开电脑，登录了Email，看到一封来自上海的信。",
        "信里写着：会议定在3月15日下午2点半，地点在第二会议室。",
        "长江和黄河是中国最长的两条河流，孕育了灿烂的文明。",
        "不管遇到什么困难，我们都不要放弃，一步一个脚印地往前走。\n",
    };
    std::string text;
    // Sentences are appended whole, so the text reaches at least the asked size and may exceed it
    // by up to one sentence; zero bytes gives an empty text.
    for (std::size_t i = 0; text.size() < bytes; ++i)
        text += gbk(sentences[i % std::size(sentences)]);
    return text;
}

// One run of the program: wall seconds from fork to exit, peak resident size reported by the
// kernel, and the exit code, −1 when it did not exit normally.
struct Run {
    double seconds = 0;
    long peakKilobytes = 0;
    int status = -1;
};

Run runProgram(const std::vector<std::string>& arguments)
{
    // argv points into the strings of all, which must stay alive until execv has run.
    std::vector<std::string> all{std::string(LANGQUE_BUILD_DIR) + "/langque"};
    all.insert(all.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : all)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    const Clock::time_point start = Clock::now();
    const pid_t pid = ::fork();
    // The child replaces itself with the program; if execv fails it exits with 127, so the run
    // shows a nonzero status.
    if (pid == 0) {
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = since(start);
    run.peakKilobytes = usage.ru_maxrss;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The engine alone: the same pieces put and their audio collected, as the command line does.
double engineSeconds(const std::string& text, double& audioSeconds)
{
    SpeechSdk sdk;
    // A failure to load or start the engine returns −1, which then becomes the smallest engine
    // time in main.
    if (!sdk.load({fs::path(LANGQUE_BUILD_DIR)}) || sdk.init(SdkConfiguration()) != 0)
        return -1;
    const SynthesisSettings settings = CommandLineSynthesisSettings(CommandLineOptions{});
    int error = 0;
    // These are the settings of a command line given no options, with the voices of engine type 0,
    // so the session speaks the way a default run of the program does.
    const char* id = sdk.sessionBegin(*BuildSessionParameters(settings, VoicesOfEngineType(0)), &error);
    if (!id)
        return -1;
    const std::string session = id;
    std::size_t at = 0;
    // The source hands out at most `most` bytes from position `at` each time, and reports false
    // once the whole text is taken.
    TextPieces pieces(sdk, session, [&](std::string& to, std::size_t most) {
        const std::size_t taken = std::min(most, text.size() - at);
        to.append(text, at, taken);
        at += taken;
        return taken > 0;
    });
    std::size_t bytes = 0;
    const Clock::time_point start = Clock::now();
    // The audio is only counted and never kept or written, so this time is the engine's alone.
    SpeakLongText(sdk, session, pieces, AudioCollectionLimits{}, [&](std::string_view audio) {
        bytes += audio.size();
        return true;
    });
    const double seconds = since(start);
    sdk.sessionEnd(session, "");
    sdk.fini();
    // The audio is 16-bit samples at 16000 per second, so 3 200 000 bytes are 100 seconds of
    // speech.
    audioSeconds = static_cast<double>(bytes) / 2 / 16000;
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    // Kilobytes of text, 200 by default; an argument that is not a number gives 0.
    const std::size_t kilobytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
    std::vector<std::string> formats;
    for (int i = 3; i < argc; ++i)
        formats.emplace_back(argv[i]);
    if (formats.empty())
        formats = {"wav", "mp3", "opus"};

    const fs::path dir = fs::temp_directory_path() / ("cli_bench-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string text = chapter(kilobytes * 1024);
    std::ofstream(dir / "chapter.txt", std::ios::binary) << text;

    double audio = 0;
    double engine = 1e9;
    // Seconds start at 1e9 so that the first run's time replaces them; peak memory keeps the
    // largest over all rounds.
    std::vector<Run> best(formats.size(), Run{1e9, 0, 0});
    std::vector<std::uintmax_t> sizes(formats.size());
    for (int round = 0; round < rounds; ++round) {
        // Engine and program runs alternate within each round, so load on the machine falls on
        // each alike.
        engine = std::min(engine, engineSeconds(text, audio));
        for (std::size_t i = 0; i < formats.size(); ++i) {
            const fs::path out = dir / ("chapter." + formats[i]);
            const Run run = runProgram({"-f", (dir / "chapter.txt").string(), "-o", out.string()});
            best[i].seconds = std::min(best[i].seconds, run.seconds);
            best[i].peakKilobytes = std::max(best[i].peakKilobytes, run.peakKilobytes);
            best[i].status = std::max(best[i].status, run.status);
            // The output's size comes from the last round, and is 0 when no file was written.
            sizes[i] = fs::exists(out) ? fs::file_size(out) : 0;
            fs::remove(out);
        }
    }
    std::printf("text: %zu bytes of GBK; speech: %.0f s; best of %d rounds\n", text.size(), audio, rounds);
    std::printf("engine alone, same pieces:   %7.2f s\n", engine);
    double wav = 0;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const Run& run = best[i];
        // The figure over WAV appears only for formats listed after wav, since wav stays 0 until
        // it is met and 0.0 is printed meanwhile.
        if (formats[i] == "wav")
            wav = run.seconds;
        std::printf(
            "langque -o chapter.%-5s   %7.2f s  %5.2fx engine  %+6.1f%% over WAV  peak %6.1f MiB  %9.1f KiB%s\n",
            formats[i].c_str(), run.seconds, run.seconds / engine, wav > 0 ? (run.seconds / wav - 1) * 100 : 0.0,
            static_cast<double>(run.peakKilobytes) / 1024, static_cast<double>(sizes[i]) / 1024,
            run.status == 0 ? "" : "  (failed)");
    }
    fs::remove_all(dir);
    return 0;
}
