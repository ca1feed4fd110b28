// The waveform of a track, gathered while it is decoded, and its field text.
#include "platform/media/peaks.h"
#include <algorithm>
#include <cmath>

// The collector boils interleaved samples down to a bounded list of peaks. Add folds them into
// equal bins as the decode delivers them; its bin state carries over between calls, so a buffer
// may end in the middle of a bin. Finish squeezes the bins into bytes and leaves the collector
// unchanged. The two field functions turn such bytes into base64 text and back, and share no state
// with it.
void LvxPeakCollector::Add(const float* samples, size_t frames, int channels) {
    for (size_t f = 0; f < frames; ++f) {
        float peak = 0;
        for (int c = 0; c < channels; ++c) {
            const float v = std::fabs(samples[f * size_t(channels) + size_t(c)]);
            // NaN from a damaged decode counts as silence, not as full scale.
            if (v > peak)
                peak = v;
        }
        if (m_bins.empty() || m_inBin == m_binFrames) {
            if (m_bins.size() == kMaxBins) {
                // Merging waits until the last bin is full, so each pair covers the same span:
                // 4000 bins of 64 frames become 2000 of 128. Working in place is possible because
                // slot i is written only after 2i and 2i + 1 are read.
                for (size_t i = 0; i < kMaxBins / 2; ++i)
                    m_bins[i] = std::max(m_bins[2 * i], m_bins[2 * i + 1]);
                m_bins.resize(kMaxBins / 2);
                m_binFrames *= 2;
            }
            m_bins.push_back(0);
            m_inBin = 0;
        }
        m_bins.back() = std::max(m_bins.back(), peak);
        ++m_inBin;
    }
}

std::vector<uint8_t> LvxPeakCollector::Finish() const {
    const size_t n = m_bins.size();
    const size_t count = std::min(n, kLvxPeakCount);
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        float peak = 0;
        // These bounds put each bin in exactly one range, and none is empty since count <= n. With
        // 2500 bins, value 0 takes bins 0-1 and value 1 takes bins 2-4.
        for (size_t b = i * n / count; b < (i + 1) * n / count; ++b)
            peak = std::max(peak, m_bins[b]);
        // Decoded floats can exceed 1.0; unclamped, they would wrap around in the byte.
        out[i] = uint8_t(std::lround(std::min(peak, 1.0f) * 255));
    }
    return out;
}

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int ValueOf(char16_t c) {
    if (c >= u'A' && c <= u'Z')
        return c - u'A';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 26;
    if (c >= u'0' && c <= u'9')
        return c - u'0' + 52;
    return c == u'+' ? 62 : c == u'/' ? 63 : -1;
}
} // namespace

CString LvxPeaksFieldText(const std::vector<uint8_t>& peaks) {
    std::u16string text;
    text.reserve((peaks.size() + 2) / 3 * 4);
    for (size_t i = 0; i < peaks.size(); i += 3) {
        const size_t left = peaks.size() - i;
        const unsigned v = unsigned(peaks[i]) << 16 | (left > 1 ? unsigned(peaks[i + 1]) << 8 : 0) |
                           (left > 2 ? unsigned(peaks[i + 2]) : 0);
        text += char16_t(kAlphabet[v >> 18 & 63]);
        text += char16_t(kAlphabet[v >> 12 & 63]);
        text += left > 1 ? char16_t(kAlphabet[v >> 6 & 63]) : u'=';
        text += left > 2 ? char16_t(kAlphabet[v & 63]) : u'=';
    }
    return CString(text);
}

bool LvxParsePeaksField(std::u16string_view text, std::vector<uint8_t>* out) {
    // The 2 allows for padding: 2048 bytes need 683 groups, counted here as 2049. The exact size
    // is checked after decoding.
    if (text.empty() || text.size() % 4 || text.size() / 4 * 3 > kLvxMaxPeakBytes + 2)
        return false;
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        // "=" only as the padding of the last group: "xx==" or "xxx=".
        const int pad = last && text[i + 3] == u'=' ? (text[i + 2] == u'=' ? 2 : 1) : 0;
        unsigned v = 0;
        for (size_t k = 0; k < 4; ++k) {
            const int d = k >= size_t(4 - pad) ? 0 : ValueOf(text[i + k]);
            if (d < 0)
                return false;
            v = v << 6 | unsigned(d);
        }
        // Bits the padding drops must be zero, so each waveform has one text.
        if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF)))
            return false;
        bytes.push_back(uint8_t(v >> 16));
        if (pad < 2)
            bytes.push_back(uint8_t(v >> 8));
        if (pad < 1)
            bytes.push_back(uint8_t(v));
    }
    if (bytes.size() > kLvxMaxPeakBytes)
        return false;
    if (out)
        *out = std::move(bytes);
    return true;
}
