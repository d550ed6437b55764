// Speed and memory of the engine library on the longest text the program
// sends (2048 bytes of Chinese, GBK, 16000 Hz), next to espeak-ng's own
// command line reading the same text with the same voice; and a text of
// numbers and units against espeak-ng reading it written out.
//   msc_bench [runs]
#include <fcntl.h>
#include <iconv.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "MandarinLexicon.h"
#include "MandarinReader.h"
#include "msc.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Converts UTF-8 to GBK with iconv. The buffer is twice the input size, which is enough because
// every character takes at least one UTF-8 byte and at most two GBK bytes.
std::string toGbk(const std::string& utf8)
{
    const iconv_t cd = iconv_open("GBK", "UTF-8");
    std::string out(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    char* outPtr = out.data();
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // outLeft counts the buffer bytes iconv did not fill, so subtracting it keeps only the
    // converted bytes: for "好", 3 UTF-8 bytes give a 6-byte buffer, iconv writes 2, outLeft is 4
    // and the result is 2 bytes.
    out.resize(out.size() - outLeft);
    return out;
}

// Whole sentences up to 2048 GBK bytes, then single characters to fill up.
std::string benchText()
{
    const std::string sentences[] = {"今天天气很好，我们一起去公园散步。", "春天来了，花儿都开了，小鸟在树上唱歌。",
                                     "人工智能正在改变我们的生活方式，语音合成技术让机器能够说话。"};
    std::string utf8;
    // Cycles through the three sentences in order, converting the whole text on each pass so the
    // limit is checked in GBK bytes rather than UTF-8. It stops at the first sentence that would
    // pass 2048.
    for (std::size_t i = 0;; ++i) {
        const std::string& next = sentences[i % 3];
        if (toGbk(utf8 + next).size() > 2048)
            break;
        utf8 += next;
    }
    // Each "好" adds two GBK bytes, so the top-up stops once fewer than two bytes of room remain.
    while (toGbk(utf8 + "好").size() <= 2048)
        utf8 += "好";
    return utf8;
}

// A text full of numbers, dates and units, and the same text written out as
// the engine reads it: espeak-ng's command line speaks the written-out one,
// so both sides make the same speech and the normalising is what differs.
// As many copies of the sentence as fit in 2048 GBK bytes.
int copiesIn2048(const std::string& sentence)
{
    // Integer division rounds down, so that many copies stay within 2048 GBK bytes. main repeats
    // both the sentence and its reading this many times, so each side speaks the same number of
    // sentences.
    return static_cast<int>(2048 / toGbk(sentence).size());
}
std::string repeated(const std::string& sentence, int copies)
{
    std::string out;
    for (int i = 0; i < copies; ++i)
        out += sentence;
    return out;
}
const std::string kNumberSentence =
    "2026年12月12日12:30，气温-5℃到3℃，涨幅50%，共12345人，电话13800138000，票价￥3.14。";
// Kept in UTF-8 and written to the file espeak-ng reads. The engine gets kNumberSentence converted
// to GBK.
const std::string kNumberReading =
    "二零二六年十二月十二日十二点半，气温负五摄氏度到三摄氏度，涨幅百分之五十，共一万二千三百四十五人，"
    "电话幺三八零零幺三八零零零，票价三点一四元。";

// Texts of 2048 bytes made to find slow paths in the text's way to the speech
// back end: long chains of signs, runs of punctuation, letters and breaks.
std::vector<std::pair<const char*, std::string>> hostileTexts()
{
    // Appends whole copies only while the next one still fits, so no unit is cut. For example,
    // "12:30-" is 6 bytes, which gives 341 copies and 2046 bytes.
    auto fill = [](const std::string& unit) {
        std::string out;
        while (out.size() + unit.size() <= 2048)
            out += unit;
        return out;
    };
    // Each pair is the label printed in the report and the text. The texts go to QTTSTextPut as
    // they stand, without passing through toGbk.
    return {{"1-1-1-...", fill("1-")},  {"1/1/1/...", fill("1/")},     {"1+1=1...", fill("1+1=")},
            {"1:1:1:...", fill("1:")},  {"1.1.1....", fill("1.")},     {"1,1,1,...", fill("1,")},
            {"12:30-", fill("12:30-")}, {"-~-~...", fill("-~")},       {"digits", fill("1")},
            {"....", fill(".")},        {"line breaks", fill("\n")},   {"VIP VIP", fill("VIP ")},
            {"A.A.A.", fill("A.")},     {"/ + = signs", fill("/+=*")}, {"1990s ", fill("1990s ")},
            {"$2 $2", fill("$2")},      {"10086", fill("10086")},      {"3-5天", fill("3-5\xcc\xec")}};
}

// The time QTTSTextPut takes: decoding, normalising and planning the text,
// before any audio. The session ends at once, so nothing is spoken.
double putSeconds(const std::string& params, const std::string& text)
{
    int error = 0;
    const std::string id = QTTSSessionBegin(params.c_str(), &error);
    // The clock starts after QTTSSessionBegin and stops as soon as QTTSTextPut returns, so session
    // setup and teardown are left out of the figure. A failed put ends the whole program with
    // status 1.
    const auto start = Clock::now();
    if (QTTSTextPut(id.c_str(), text.data(), static_cast<unsigned>(text.size()), "") != MSC_OK)
        std::exit(1);
    const double seconds = secondsSince(start);
    QTTSSessionEnd(id.c_str(), "");
    return seconds;
}

// Processor time (user and system) of this process, all threads; less moved by
// other work on a shared machine than the time on the clock.
double processorSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Seconds and microseconds are added separately. A microsecond sum above one million is still
    // correct once divided by 1e6.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// firstPiece and lastPiece are seconds from the start of QTTSTextPut to the first non-empty piece
// and to the done status. processor is this process's processor time over the same span.
struct Run {
    double firstPiece = 0, lastPiece = 0, audioSeconds = 0, processor = 0;
    int pieces = 0;
};

Run synthesize(const std::string& params, const std::string& gbk, int rate)
{
    int error = 0;
    const std::string id = QTTSSessionBegin(params.c_str(), &error);
    std::vector<char> audio;
    Run run;
    const auto start = Clock::now();
    const double processorStart = processorSeconds();
    if (QTTSTextPut(id.c_str(), gbk.data(), static_cast<unsigned>(gbk.size()), "") != MSC_OK)
        std::exit(1);
    int status = 0;
    // Polls QTTSAudioGet until the status reports done. Calls that return no data just go round
    // again, and any error exits the program.
    while (status != MSC_STATUS_DONE) {
        unsigned length = 0;
        const void* data = QTTSAudioGet(id.c_str(), &length, &status, &error);
        if (error != MSC_OK)
            std::exit(1);
        if (data && length) {
            // The post-increment tests the old count, so only the first non-empty piece records
            // firstPiece.
            if (run.pieces++ == 0)
                run.firstPiece = secondsSince(start);
            audio.insert(audio.end(), static_cast<const char*>(data), static_cast<const char*>(data) + length);
        }
    }
    run.lastPiece = secondsSince(start);
    run.processor = processorSeconds() - processorStart;
    // Treats the bytes as 16-bit samples at the given rate, so the caller's rate must match the
    // auf in params. For example, 320000 bytes at 16000 Hz is 10 s.
    run.audioSeconds = static_cast<double>(audio.size()) / 2 / rate;
    QTTSSessionEnd(id.c_str(), "");
    return run;
}

// Resident memory of this process, from /proc/self/statm.
double residentMiB()
{
    long pages = 0, resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        // The second field of statm is resident pages. A failed open or read leaves 0, which is
        // then reported as 0 MiB.
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    // Multiplies pages by the page size and divides by 2^20. For example, 2560 pages of 4096 bytes
    // is 10 MiB.
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The lexicon as the engine loads it, and the reading of the text with it.
void benchReading(const std::string& utf8, int runs)
{
    // Taken before the load, so both later differences count only what the lexicon and the reading
    // added.
    const double before = residentMiB();
    const auto start = Clock::now();
    const auto lexicon = msc::MandarinLexicon::load(LANGQUE_SOURCE_DIR "/engine/data/mandarin.lex");
    const double loadSeconds = secondsSince(start);
    if (!lexicon)
        std::exit(1);
    const double loaded = residentMiB();
    const msc::MandarinReader reader(*lexicon, nullptr);
    double best = 1e9;
    std::size_t size = 0;
    // Keeps the fastest of the runs. size comes from the last run, since every run reads the same
    // text.
    for (int i = 0; i < runs; ++i) {
        const auto readStart = Clock::now();
        size = reader.pinyinText(utf8).size();
        best = std::min(best, secondsSince(readStart));
    }
    std::printf("lexicon load %7.2f ms, %zu words, resident +%.1f MiB after loading, +%.1f MiB after reading\n",
                loadSeconds * 1000, lexicon->size(), loaded - before, residentMiB() - before);
    std::printf("reading the text      %7.2f ms (%zu bytes of pinyin)\n\n", best * 1000, size);
}

// peakKiB is the child's ru_maxrss as filled in by wait4. statm use makes this Linux, where that
// figure is in KiB.
struct Command {
    double seconds = 0;
    long peakKiB = 0;
    double processor = 0;
};

Command runEspeak(const std::vector<std::string>& args)
{
    // The pointers point into args, which the caller keeps alive until the child has been started.
    std::vector<char*> argv;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Sends the child's stdout and stderr to /dev/null, so the audio from --stdout and any
    // messages are thrown away.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        std::exit(1);
    int status = 0;
    rusage usage{};
    // Blocks until the child exits and fills usage with the child's own figures. The time includes
    // both spawning and waiting.
    wait4(pid, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    return {secondsSince(start), usage.ru_maxrss,
            static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
                + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

} // namespace

int main(int argc, char** argv)
{
    // A zero, negative or non-numeric argument gives at least one run. With no argument the
    // default is 5.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string utf8 = benchText();
    const std::string gbk = toGbk(utf8);
    const char* config =
        "server_url=tts.invalid/index.htm,appid=5a1b2c3d,timeout=10000,coding_libs=speex.dll,max_text_size=2048";
    const std::string params16 =
        "ssm=1,vcn=xiaoyan,spd=medium,vol=medium,ttp=text,tte=GB2312,bgs=0,aue=speex;7,auf=audio/"
        "L16;rate=16000,rdn=0,emot=sad";
    std::string params8 = params16;
    // The replaced lengths, 10 and 5, are the lengths of "rate=16000" and "bgs=0", so only that
    // one field changes.
    params8.replace(params8.find("rate=16000"), 10, "rate=8000");
    std::string paramsBed = params16;
    paramsBed.replace(paramsBed.find("bgs=0"), 5, "bgs=5");

    std::printf("text: %zu GBK bytes (%zu UTF-8), voice xiaoyan = espeak-ng cmn-latn-pinyin+f3\n\n", gbk.size(),
                utf8.size());
    // espeak-ng's command line first, while this process is still small: a
    // child's peak memory counts the parent's at the time it was started.
    char path[] = "/tmp/msc_bench_XXXXXX";
    // mkstemp replaces the XXXXXX in place, so the ".numbers" and ".wav" siblings share its unique
    // name. The descriptor is closed at once and the text is written in UTF-8 through ofstream.
    const int fd = mkstemp(path);
    if (fd < 0)
        return 1;
    close(fd);
    std::ofstream(path) << utf8;
    // Returns the run with the least clock time, but replaces its processor field with the least
    // processor time of all runs. The two figures can therefore come from different runs.
    auto espeakBest = [&](const std::vector<std::string>& args) {
        Command best{1e9, 0, 1e9};
        double leastProcessor = 1e9;
        for (int i = 0; i < runs; ++i) {
            const Command c = runEspeak(args);
            leastProcessor = std::min(leastProcessor, c.processor);
            if (c.seconds < best.seconds)
                best = c;
        }
        best.processor = leastProcessor;
        return best;
    };
    const int numberCopies = copiesIn2048(kNumberSentence);
    std::ofstream(std::string(path) + ".numbers") << repeated(kNumberReading, numberCopies);
    const Command numbersRun = espeakBest({"espeak-ng", "-v", "cmn-latn-pinyin+f3", "-s", "175", "-p", "50", "-f",
                                           std::string(path) + ".numbers", "--stdout"});
    std::remove((std::string(path) + ".numbers").c_str());
    const Command stdoutRun =
        espeakBest({"espeak-ng", "-v", "cmn-latn-pinyin+f3", "-s", "175", "-p", "50", "-f", path, "--stdout"});
    const Command wavRun = espeakBest({"espeak-ng", "-v", "cmn-latn-pinyin+f3", "-s", "175", "-p", "50", "-f", path,
                                       "-w", std::string(path) + ".wav"});
    std::remove(path);
    std::remove((std::string(path) + ".wav").c_str());
    // Runs before QTTSInit, so its memory figures do not include the engine's own state.
    benchReading(utf8, runs);
    const auto initStart = Clock::now();
    if (QTTSInit(config) != MSC_OK)
        return 1;
    std::printf("QTTSInit (loads espeak-ng and the lexicon) %7.3f s\n", secondsSince(initStart));

    // The first run is kept as the cold figure and the run with the least lastPiece is reported.
    // Processor time is the least over all runs, as in espeakBest. With one run, cold and best are
    // the same run.
    auto report = [&](const char* name, const std::string& params, const std::string& text, int rate) {
        const Run cold = synthesize(params, text, rate);
        Run best = cold;
        double leastProcessor = cold.processor;
        for (int i = 1; i < runs; ++i) {
            const Run r = synthesize(params, text, rate);
            leastProcessor = std::min(leastProcessor, r.processor);
            if (r.lastPiece < best.lastPiece)
                best = r;
        }
        best.processor = leastProcessor;
        std::printf(
            "%-22s put->last %6.3f s (first run %6.3f s), first piece %6.4f s, audio %6.1f s in %d pieces, "
            "real-time factor %.5f, processor %6.3f s\n",
            name, best.lastPiece, cold.lastPiece, best.firstPiece, best.audioSeconds, best.pieces,
            best.lastPiece / best.audioSeconds, best.processor);
        return best;
    };
    const Run engine = report("engine 16000 Hz", params16, gbk, 16000);
    report("engine 8000 Hz", params8, gbk, 8000);
    report("engine 16000 Hz bgs=5", paramsBed, gbk, 16000);
    const std::string numbers = toGbk(repeated(kNumberSentence, numberCopies));
    const Run numbersEngine = report("engine numbers", params16, numbers, 16000);
    std::printf("QTTSTextPut alone on 2048-byte texts (best of %d, ms):", runs);
    int shown = 0;
    for (const auto& [name, text] : hostileTexts()) {
        double best = 1e9;
        for (int i = 0; i < runs; ++i)
            best = std::min(best, putSeconds(params16, text));
        // shown++ % 6 is zero for every sixth entry, which starts a new indented line. The other
        // entries are joined with commas.
        std::printf("%s %s %.3f", shown++ % 6 ? "," : "\n ", name, best * 1000);
    }
    std::printf("\n");
    QTTSFini();
    rusage self{};
    getrusage(RUSAGE_SELF, &self);
    // ru_maxrss is a high-water mark in KiB, so this covers the whole run, including the lexicon
    // bench, and not just the state left after QTTSFini.
    std::printf("engine process peak resident memory     %7.1f MiB\n\n", static_cast<double>(self.ru_maxrss) / 1024);

    std::printf("espeak-ng -v cmn-latn-pinyin+f3 -f TEXT --stdout >/dev/null  %6.3f s, peak <= %5.1f MiB (22050 Hz)\n",
                stdoutRun.seconds, static_cast<double>(stdoutRun.peakKiB) / 1024);
    std::printf("espeak-ng -v cmn-latn-pinyin+f3 -f TEXT -w FILE.wav          %6.3f s, peak <= %5.1f MiB\n",
                wavRun.seconds, static_cast<double>(wavRun.peakKiB) / 1024);
    std::printf("espeak-ng ... -f NUMBERS-WRITTEN-OUT --stdout >/dev/null  %6.3f s\n", numbersRun.seconds);
    // A ratio above 1 means the engine took longer than the espeak-ng command line.
    std::printf("\nengine / espeak-ng command line: %.2f (stdout), %.2f (wav), %.2f (numbers against their reading)\n",
                engine.lastPiece / stdoutRun.seconds, engine.lastPiece / wavRun.seconds,
                numbersEngine.lastPiece / numbersRun.seconds);
    // Processor time is the steadier measure where other work shares the machine.
    std::printf("engine / espeak-ng command line, processor time: %.2f (stdout, %.3f s), %.2f (numbers)\n",
                engine.processor / stdoutRun.processor, stdoutRun.processor,
                numbersEngine.processor / numbersRun.processor);
    return 0;
}
