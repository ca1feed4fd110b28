// libFuzzer target for the loudness analysis and the waveform from the same
// decode: any bytes, as an audio file, must give a measurement or a refusal
// with a reason, never a crash, an overread, a read of another file or a
// decode beyond the bounds given.
#include "platform/media/loudness.h"
#include "platform/media/peaks.h"
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LvxDecodeLimits limits;
    limits.maxAudioSeconds = 120;
    limits.maxWallSeconds = 5;
    LvxLoudness l;
    CString error;
    std::vector<uint8_t> peaks;
    if (!LvxMeasureLoudnessBytes(data, size, u"input", l, error, limits, &peaks)) {
        if (error.IsEmpty() || !peaks.empty())
            __builtin_trap(); // a refusal always says why, and gives no waveform
        return 0;
    }
    // The waveform is bounded whatever the input claims, and what is stored
    // reads back as it was.
    if (peaks.empty() || peaks.size() > kLvxPeakCount)
        __builtin_trap();
    std::vector<uint8_t> stored;
    if (!LvxParsePeaksField(LvxPeaksFieldText(peaks).str(), &stored) || stored != peaks)
        __builtin_trap();
    if (!std::isfinite(l.integrated) || !std::isfinite(l.truePeak) ||
        l.gain != LvxLoudnessGain(l.integrated, l.truePeak))
        __builtin_trap();
    // What is measured can be stored and read back.
    LvxLoudness back;
    if (!LvxParseLoudnessField(LvxLoudnessFieldText(l).str(), back))
        __builtin_trap();
    return 0;
}
