// Turns fuzzer bytes into the module's UTF-16 strings and lists. Bytes map to
// characters one to one, so the fuzzer reaches "|", quotes and brackets
// easily; the byte 0xFF takes the next two bytes as one raw UTF-16 unit, so
// lone surrogates and characters beyond Latin-1 are reachable as well.
#pragma once
#include "platform/core/afx.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class FuzzInput {
  public:
    FuzzInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_pos >= m_size; }

    uint8_t Byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }

    // One string up to the next 0x0A byte (or the end).
    CString Text() {
        std::u16string out;
        while (m_pos < m_size) {
            const uint8_t b = m_data[m_pos++];
            if (b == 0x0A)
                break;
            if (b == 0xFF && m_pos + 1 < m_size) {
                out.push_back(char16_t(m_data[m_pos] | (m_data[m_pos + 1] << 8)));
                m_pos += 2;
                continue;
            }
            out.push_back(char16_t(b));
        }
        return CString(std::move(out));
    }

    // Up to max strings, the count chosen by the next byte.
    std::vector<CString> Texts(unsigned max) {
        const unsigned n = Byte() % (max + 1);
        std::vector<CString> out;
        for (unsigned i = 0; i < n && !Empty(); ++i)
            out.push_back(Text());
        return out;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};
