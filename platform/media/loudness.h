// Even loudness: the integrated loudness and true peak of an audio file after
// EBU R 128 / ITU-R BS.1770 (decoded with FFmpeg, measured with libebur128),
// and the gain that brings a track to a common level. Measured once, when a
// designer adds the track, so that no visitor's browser has to.
#pragma once
#include "platform/core/string.h"
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// The common level, as ReplayGain 2.0 has it, and the ceiling the raised
// signal's true peak must stay under.
constexpr double kLvxReferenceLoudness = -18.0; // LUFS
constexpr double kLvxPeakCeiling = -1.0;        // dBTP

struct LvxLoudness {
    double integrated = 0; // LUFS
    double truePeak = 0;   // dBTP, the loudest channel
    double gain = 0;       // dB, LvxLoudnessGain of the two
};

// What one decode may cost. A file beyond them is not measured: the track
// plays as it is.
struct LvxDecodeLimits {
    long long maxBytes = 4ll << 30;      // the file's size
    double maxAudioSeconds = 12 * 3600.; // of decoded sound
    double maxWallSeconds = 300;         // of this machine's time for one file
};

// Asked now and then while a file decodes, on the decoding thread, with the
// share of the file read so far (0 to 1); false stops the decode, as a user's
// Cancel does: nothing is measured.
using LvxDecodeProceed = std::function<bool(double share)>;

// The gain to the reference, lowered so that the true peak after it stays at
// or below the ceiling.
double LvxLoudnessGain(double integrated, double truePeak);

// Decodes the file (MP3, M4A/AAC/ALAC, Ogg Vorbis or Opus, FLAC, WAV, AIFF)
// and measures it. False, with a message for the user in error, when it
// cannot be opened, is no audio of those kinds, is damaged before any sound,
// goes beyond the limits, or holds too little sound to measure. peaks, when
// given, receives the track's waveform from the same decode (LvxPeakCollector)
// when the measurement succeeds, and is left alone otherwise. proceed, when
// given, may stop the decode (then error says it was cancelled).
bool LvxMeasureLoudness(const CString& path, LvxLoudness& out, CString& error,
                        const LvxDecodeLimits& limits = {}, std::vector<uint8_t>* peaks = nullptr,
                        const LvxDecodeProceed& proceed = {});
// The same over bytes in memory (what a file would hold); name goes into error.
bool LvxMeasureLoudnessBytes(const void* data, size_t size, const CString& name, LvxLoudness& out,
                             CString& error, const LvxDecodeLimits& limits = {},
                             std::vector<uint8_t>* peaks = nullptr, const LvxDecodeProceed& proceed = {});

struct LvxLoudnessResult {
    bool measured = false;
    LvxLoudness loudness;
    CString error;              // why not, when not measured
    std::vector<uint8_t> peaks; // the waveform, when measured
};

// Every file measured, spread over the machine's cores (threads 0), results in
// the order given. progress, when given, is called with the count finished so
// far and the total, one call at a time, from whichever thread finished.
// cancelled, when given, is asked before each file: once it says true, the
// files not started yet are left unmeasured (with no error).
std::vector<LvxLoudnessResult> LvxMeasureLoudnessAll(const std::vector<CString>& paths,
                                                     const std::function<void(size_t, size_t)>& progress = {},
                                                     unsigned threads = 0, const LvxDecodeLimits& limits = {},
                                                     const std::function<bool()>& cancelled = {});

// The track field that carries a measurement: "-9.30 LUFS -0.52 dBTP -8.70 dB"
// (two decimals, loudness, peak, gain). The text is what the Tracks page shows
// and holds no "|".
CString LvxLoudnessFieldText(const LvxLoudness& loudness);
// True when text is such a field, exactly; out then holds its three numbers.
bool LvxParseLoudnessField(std::u16string_view text, LvxLoudness& out);
