// Archive encoding of numbers, strings and counts.
#include "platform/core/archive.h"

// Turns numbers, strings and counts into little-endian bytes and back again, working straight on
// the CFile the archive was given. Numbers are written through PutLE and read through GetLE, which
// check the direction and throw when the archive was opened for the other one. Counts and string
// lengths use a stepped prefix: a small field whose all-ones value announces that a wider field
// follows. Nothing in the stream names the type of a number, so a reader must ask for values in
// the order and widths they were written.
CArchive& CArchive::PutLE(unsigned long long v, int bytes) {
    if (!IsStoring())
        AfxThrowArchiveException(CArchiveException::readOnly, GetPosition());
    BYTE b[8];
    for (int i = 0; i < bytes; ++i)
        b[i] = BYTE(v >> (8 * i));
    m_file->Write(b, UINT(bytes));
    return *this;
}

void CArchive::ReadExact(void* buffer, size_t n) {
    if (IsStoring())
        AfxThrowArchiveException(CArchiveException::writeOnly, GetPosition());
    // Taken before the read, so the exception reports where the field starts and not where the
    // data ran out.
    unsigned long long at = GetPosition();
    if (m_file->Read(buffer, UINT(n)) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile, at);
}

unsigned long long CArchive::GetLE(int bytes) {
    BYTE b[8];
    ReadExact(b, size_t(bytes));
    unsigned long long v = 0;
    // The last byte is the most significant: bytes 34 12 give 0x12 first, then 0x1234.
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | b[i];
    return v;
}

unsigned long long CArchive::BytesRemaining() const {
    unsigned long long len = m_file->GetLength(), pos = m_file->GetPosition();
    // A position past the end gives 0; the plain unsigned subtraction would wrap to a huge number.
    return pos < len ? len - pos : 0;
}

void CArchive::WriteCount(unsigned long long n) {
    // 0xFFFF is the escape value, so that count already needs the wider field: 65535 is stored as
    // FF FF, then FF FF 00 00.
    if (n < 0xFFFF) {
        *this << WORD(n);
    } else {
        *this << WORD(0xFFFF);
        if (n < 0xFFFFFFFFull) {
            *this << DWORD(n);
        } else {
            *this << DWORD(0xFFFFFFFF);
            *this << ULONGLONG(n);
        }
    }
}

unsigned long long CArchive::ReadCount() {
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD d;
    *this >> d;
    if (d != 0xFFFFFFFF)
        return d;
    ULONGLONG q;
    *this >> q;
    return q;
}

CArchive& CArchive::operator<<(const CString& s) {
    // The UTF-16 form: a 0xFF byte and the 0xFFFE word mark it, then the length.
    *this << BYTE(0xFF) << WORD(0xFFFE);
    unsigned long long n = (unsigned long long)s.GetLength();
    if (n < 0xFF) {
        *this << BYTE(n);
    } else {
        *this << BYTE(0xFF);
        // The bound is 0xFFFE, one lower than in WriteCount, because the reader takes that word
        // for the wide marker. A length of 65534 therefore goes on to the DWORD.
        if (n < 0xFFFE) {
            *this << WORD(n);
        } else {
            *this << WORD(0xFFFF);
            if (n < 0xFFFFFFFFull) {
                *this << DWORD(n);
            } else {
                *this << DWORD(0xFFFFFFFF) << ULONGLONG(n);
            }
        }
    }
    std::vector<BYTE> bytes(size_t(n) * 2);
    for (size_t i = 0; i < size_t(n); ++i) {
        char16_t c = s.GetString()[i];
        bytes[2 * i] = BYTE(c & 0xFF);
        bytes[2 * i + 1] = BYTE(c >> 8);
    }
    // An empty string is complete with its prefix, FF FE FF 00.
    if (!bytes.empty())
        m_file->Write(bytes.data(), UINT(bytes.size()));
    return *this;
}

namespace {
// Windows-1252 for the single-byte form; 0x80..0x9F differ from Latin-1.
const char16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
} // namespace

CArchive& CArchive::operator>>(CString& s) {
    unsigned long long start = GetPosition();
    bool wide = false;
    unsigned long long len;
    for (;;) {
        BYTE b;
        *this >> b;
        if (b < 0xFF) {
            len = b;
            break;
        }
        WORD w;
        *this >> w;
        if (w == 0xFFFE) {
            // The marker may appear only once, right at the start.
            if (wide)
                AfxThrowArchiveException(CArchiveException::badIndex, start);
            wide = true;
            // The length prefix starts afresh after the marker: a two-character string is FF FE
            // FF, 02, then four bytes of text.
            continue;
        }
        if (w < 0xFFFF) {
            len = w;
            break;
        }
        DWORD d;
        *this >> d;
        if (d < 0xFFFFFFFF) {
            len = d;
            break;
        }
        ULONGLONG q;
        *this >> q;
        len = q;
        break;
    }
    // The doubling can wrap for a huge length, which is why the check below also tests len itself.
    unsigned long long bytes = wide ? len * 2 : len;
    // A length beyond the bytes that remain is bad data, never an allocation.
    if ((wide && len > (~0ull) / 2) || bytes > BytesRemaining())
        AfxThrowArchiveException(CArchiveException::badIndex, start);
    std::vector<BYTE> raw(static_cast<size_t>(bytes));
    if (bytes)
        ReadExact(raw.data(), size_t(bytes));
    std::u16string out(size_t(len), u'\0');
    for (size_t i = 0; i < size_t(len); ++i) {
        if (wide) {
            out[i] = char16_t(raw[2 * i] | (raw[2 * i + 1] << 8));
        } else {
            BYTE c = raw[i];
            out[i] = (c >= 0x80 && c < 0xA0) ? kCp1252High[c - 0x80] : char16_t(c);
        }
    }
    // Assigned last, so a throw while reading leaves the caller's string as it was.
    s = CString(std::move(out));
    return *this;
}
