// libFuzzer target for cover pictures: any bytes, as an embedded cover or an
// image file, must give two colours or a refusal, never a crash, an overread
// or a decode larger than a cover can be (the header walk decides that).
#include "platform/media/media.h"
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<BYTE> bytes(data, data + size);
    COLORREF first = 0, second = 0;
    const bool ok = LvxDominantColors(bytes, first, second);
    const CString glow = LvxGlowFromImage(bytes);
    // Both calls decide alike: a glow exactly when there are colours.
    if (ok == glow.IsEmpty())
        __builtin_trap();
    return 0;
}
