/*
 * Drives the engine through one session per synthesize call and measures the 16-bit audio it
 * returns. params builds the comma-separated parameter string. synthesize begins a session, puts
 * the text, lets collect poll the audio until the final status, and ends every session it began.
 * Each failing step is recorded in its own field of Synthesis. The measures (seconds, rms,
 * medianPitchHz, spectrumDb, envelopeCorrelation) only read samples, encode converts text with
 * iconv, and no function keeps state between calls.
 */
#include "MscRun.h"

#include <iconv.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numeric>
#include <vector>

namespace msctest {

// Keys in changes that are not among the eleven defaults are ignored, and the output keeps the
// defaults' order: params({{"vcn", "henry"}}) gives "ssm=1,vcn=henry,spd=medium,..." through
// "emot=sad".
std::string params(const std::map<std::string, std::string>& changes)
{
    const std::vector<std::pair<std::string, std::string>> defaults{
        {"ssm", "1"},      {"vcn", "xiaoyan"}, {"spd", "medium"},
        {"vol", "medium"}, {"ttp", "text"},    {"tte", "UTF8"},
        {"bgs", "0"},      {"aue", "speex;7"}, {"auf", "audio/L16;rate=16000"},
        {"rdn", "0"},      {"emot", "sad"}};
    std::string out;
    for (const auto& [key, value] : defaults) {
        const auto changed = changes.find(key);
        // A comma goes before every pair but the first, so the string has no leading or trailing
        // comma.
        if (!out.empty())
            out += ',';
        out += key + "=" + (changed == changes.end() ? value : changed->second);
    }
    return out;
}

void collect(const char* sessionId, Synthesis& out)
{
    // The deadline bounds the loop if the status never reaches 2; finalStatus then keeps the last
    // status seen and complete() is false.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    // Status 2 comes with the call that may also carry the last piece, so that piece is stored
    // before the loop condition ends polling.
    while (status != 2 && std::chrono::steady_clock::now() < deadline) {
        unsigned length = 0;
        int error = MSC_OK;
        const void* data = QTTSAudioGet(sessionId, &length, &status, &error);
        // An error stops polling but keeps the audio gathered so far.
        if (error != MSC_OK) {
            out.getError = error;
            break;
        }
        if (data && length > 0) {
            const auto* samples = static_cast<const std::int16_t*>(data);
            // length counts bytes at two per sample, so 640 bytes add 320 samples; an odd trailing
            // byte is dropped.
            out.pcm.insert(out.pcm.end(), samples, samples + length / 2);
            out.pieceStatuses.push_back(status);
            out.largestPiece = std::max<std::size_t>(out.largestPiece, length);
            unsigned offset = 0;
            // The offset is asked after every non-empty piece; a failing code is recorded and
            // polling goes on, and progress gets an entry either way.
            if (const int code = msc_AudioTextOffset(sessionId, &offset); code != MSC_OK)
                out.offsetErrors.push_back(code);
            out.progress.push_back({out.pcm.size(), offset});
        }
    }
    out.finalStatus = status;
}

Synthesis synthesize(const std::string& parameters, std::string_view text)
{
    Synthesis out;
    const char* id = QTTSSessionBegin(parameters.c_str(), &out.beginError);
    // Without a session id nothing else is called, so only beginError says why the result is
    // empty.
    if (!id)
        return out;
    // A copy of the id is kept for the put, collect and end calls.
    const std::string sessionId = id;
    out.putError = QTTSTextPut(sessionId.c_str(), text.data(), static_cast<unsigned>(text.size()), "");
    // Rejected text means no audio is collected, but the session is still ended below.
    if (out.putError == MSC_OK)
        collect(sessionId.c_str(), out);
    QTTSSessionEnd(sessionId.c_str(), "");
    return out;
}

double seconds(const Pcm& pcm, int rate)
{
    // 32000 samples at 16000 Hz give 2.0 seconds.
    return static_cast<double>(pcm.size()) / rate;
}

double rms(std::span<const std::int16_t> samples)
{
    // Empty input gives 0 rather than a division by zero.
    if (samples.empty())
        return 0;
    double sum = 0;
    for (const auto s : samples)
        sum += static_cast<double>(s) * s;
    return std::sqrt(sum / static_cast<double>(samples.size()));
}

double medianPitchHz(const Pcm& pcm, int rate)
{
    // At 16000 Hz: 640-sample frames (40 ms), lags from 26 to 266 samples, that is about 615 Hz
    // down to about 60 Hz.
    const auto frame = static_cast<std::size_t>(rate / 25);
    const auto shortest = static_cast<std::size_t>(rate / 600), longest = static_cast<std::size_t>(rate / 60);
    const double loud = 0.5 * rms(pcm);
    std::vector<double> pitches;
    // The condition leaves room for the longest lag past the frame's end, so pcm[start + i + lag]
    // stays inside the take.
    for (std::size_t start = 0; start + frame + longest < pcm.size(); start += frame) {
        const std::span<const std::int16_t> window(pcm.data() + start, frame);
        // Frames below half the whole take's RMS are skipped as pauses or quiet sounds without a
        // clear pitch.
        if (rms(window) < loud)
            continue;
        double energy = 0;
        for (const auto s : window)
            energy += static_cast<double>(s) * s;
        double best = 0;
        std::size_t bestLag = 0;
        for (std::size_t lag = shortest; lag <= longest; ++lag) {
            double sum = 0, lagged = 0;
            for (std::size_t i = 0; i < frame; ++i) {
                const double next = pcm[start + i + lag];
                sum += static_cast<double>(window[i]) * next;
                lagged += next * next;
            }
            // The result lies between -1 and 1; the +1 keeps the denominator above zero when the
            // lagged stretch is silent.
            const double normalised = sum / std::sqrt(energy * lagged + 1);
            if (normalised > best)
                best = normalised, bestLag = lag;
        }
        // Only clearly periodic frames count; a best lag of 100 samples gives 16000 / 100 = 160
        // Hz.
        if (best > 0.6)
            pitches.push_back(static_cast<double>(rate) / static_cast<double>(bestLag));
    }
    if (pitches.empty())
        return 0;
    // With an even count this takes the upper of the two middle values.
    std::nth_element(pitches.begin(), pitches.begin() + static_cast<std::ptrdiff_t>(pitches.size() / 2), pitches.end());
    return pitches[pitches.size() / 2];
}

std::vector<double> spectrumDb(const Pcm& pcm, int bands)
{
    // 32 bands make 64-sample frames; band k is DFT bin k, at k × 250 Hz for 16 kHz audio, so the
    // bands run from 0 to 7750 Hz.
    const std::size_t frame = 2 * static_cast<std::size_t>(bands);
    const double loud = 0.5 * rms(pcm);
    // Starting each band at 1e-9 keeps log10 finite for a band that never gets power; such a band
    // reads -90 dB before the mean is removed.
    std::vector<double> power(static_cast<std::size_t>(bands), 1e-9);
    for (std::size_t start = 0; start + frame <= pcm.size(); start += frame) {
        const std::span<const std::int16_t> window(pcm.data() + start, frame);
        if (rms(window) < loud)
            continue;
        for (std::size_t k = 0; k < power.size(); ++k) {
            double re = 0, im = 0;
            for (std::size_t n = 0; n < frame; ++n) {
                // Hann window against leakage between bands.
                const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(n) / static_cast<double>(frame));
                const double angle = 2 * M_PI * static_cast<double>(k * n) / static_cast<double>(frame);
                re += w * window[n] * std::cos(angle);
                im -= w * window[n] * std::sin(angle);
            }
            // Power is summed over all loud frames, giving a long-term average rather than one
            // frame's spectrum.
            power[k] += re * re + im * im;
        }
    }
    std::vector<double> db;
    for (const double p : power)
        db.push_back(10 * std::log10(p));
    // Removing the mean leaves only the shape: the same audio at double amplitude adds about 6 dB
    // to every band and gives the same vector.
    const double mean = std::accumulate(db.begin(), db.end(), 0.0) / static_cast<double>(db.size());
    for (double& d : db)
        d -= mean; // the shape, not the loudness
    return db;
}

double envelopeCorrelation(const Pcm& a, const Pcm& b, int rate)
{
    // 320-sample frames at 16 kHz; a partial frame at the end of the shorter take is dropped.
    const auto frame = static_cast<std::size_t>(rate / 50);
    const std::size_t frames = std::min(a.size(), b.size()) / frame;
    std::vector<double> x, y;
    for (std::size_t f = 0; f < frames; ++f) {
        x.push_back(rms(std::span(a.data() + f * frame, frame)));
        y.push_back(rms(std::span(b.data() + f * frame, frame)));
    }
    // With fewer than two frames there is no variance to correlate, so 0 is returned.
    if (frames < 2)
        return 0;
    const double mx = std::accumulate(x.begin(), x.end(), 0.0) / static_cast<double>(frames);
    const double my = std::accumulate(y.begin(), y.end(), 0.0) / static_cast<double>(frames);
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < frames; ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    // The 1e-9 keeps a perfectly flat envelope from dividing by zero; sxy is then 0 and so is the
    // result.
    return sxy / std::sqrt(sxx * syy + 1e-9);
}

std::string encode(std::string_view utf8, const char* encoding)
{
    const iconv_t cd = iconv_open(encoding, "UTF-8");
    // An unsupported encoding returns empty, as does a failed conversion, so an empty result
    // cannot be told apart from empty input.
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    // Four output bytes per input byte plus eight leaves room for the target encodings' longer
    // forms.
    std::string out(utf8.size() * 4 + 8, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size(), outLeft = out.size();
    char* outPtr = out.data();
    const std::size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (result == static_cast<std::size_t>(-1))
        return {};
    // The buffer is cut down to the bytes iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace msctest
