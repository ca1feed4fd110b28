// A track's waveform: the loudest sample of each stretch of the track, one
// byte per stretch, taken from the decode that measures its loudness so that
// a visitor's browser draws it without the audio. Kept as a track field and
// published beside the audio as a small file.
#pragma once
#include "platform/core/string.h"
#include <cstdint>
#include <string_view>
#include <vector>

// How many values a track's waveform has at most; a track shorter than that
// many stretches gets fewer. One byte each: 0 is silence, 255 full scale.
constexpr size_t kLvxPeakCount = 1000;
// What a stored or published waveform may hold at most.
constexpr size_t kLvxMaxPeakBytes = 2048;

// Gathers the peaks of interleaved float samples as they are decoded, in
// memory that does not grow with the track: stretches are merged pairwise
// whenever their number doubles past a bound.
class LvxPeakCollector {
  public:
    void Add(const float* samples, size_t frames, int channels);
    // At most kLvxPeakCount values, linear in amplitude.
    std::vector<uint8_t> Finish() const;

  private:
    static constexpr size_t kMaxBins = 4 * kLvxPeakCount;
    std::vector<float> m_bins;
    size_t m_binFrames = 64; // frames per bin
    size_t m_inBin = 0;      // frames already in the last bin
};

// The track field that carries a waveform: its bytes in base64 (RFC 4648,
// padded), which holds no "|".
CString LvxPeaksFieldText(const std::vector<uint8_t>& peaks);
// True when text is such a field of 1 to kLvxMaxPeakBytes values, exactly;
// out (when given) then holds them.
bool LvxParsePeaksField(std::u16string_view text, std::vector<uint8_t>* out = nullptr);
