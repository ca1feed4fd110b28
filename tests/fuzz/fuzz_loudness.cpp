// libFuzzer target for the loudness analysis: any bytes, as an audio file,
// must give a measurement or a refusal with a reason, never a crash, an
// overread, a read of another file or a decode beyond the bounds given.
#include "platform/media/loudness.h"
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LvxDecodeLimits limits;
    limits.maxAudioSeconds = 120;
    limits.maxWallSeconds = 5;
    LvxLoudness l;
    CString error;
    if (!LvxMeasureLoudnessBytes(data, size, u"input", l, error, limits)) {
        if (error.IsEmpty())
            __builtin_trap(); // a refusal always says why
        return 0;
    }
    if (!std::isfinite(l.integrated) || !std::isfinite(l.truePeak) ||
        l.gain != LvxLoudnessGain(l.integrated, l.truePeak))
        __builtin_trap();
    // What is measured can be stored and read back.
    LvxLoudness back;
    if (!LvxParseLoudnessField(LvxLoudnessFieldText(l).str(), back))
        __builtin_trap();
    return 0;
}
