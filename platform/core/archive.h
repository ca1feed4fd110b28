// The platform's archive in its published binary form (little-endian numbers,
// length-prefixed strings), so records move between this port and the original.
#pragma once
#include "platform/core/file.h"

// Binds a CFile to one direction, storing or loading, and offers stream operators for the
// platform's fixed-width types. The inline operators pick the byte width by overload and pass it
// to PutLE or GetLE, so the static type of the argument decides the stored format. The archive
// holds no position or buffer of its own; both it and direct users of the file move the same file
// position.
class CArchive {
  public:
    enum Mode { store = 0, load = 1 };
    CArchive(CFile* file, UINT mode) : m_file(file), m_mode(mode) {}
    ~CArchive() = default;
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsStoring() const { return (m_mode & load) == 0; }
    BOOL IsLoading() const { return (m_mode & load) != 0; }
    CFile* GetFile() const { return m_file; }
    // Nothing is held back here: the operators write to the file at once.
    void Flush() {}
    void Close() {}

    // Goes through the 32-bit unsigned type so that a negative value is not sign-extended; -1 is
    // stored as FF FF FF FF.
    CArchive& operator<<(int v) { return PutLE(std::uint32_t(v), 4); }
    CArchive& operator<<(BYTE v) { return PutLE(v, 1); }
    CArchive& operator<<(WORD v) { return PutLE(v, 2); }
    CArchive& operator<<(DWORD v) { return PutLE(v, 4); }
    CArchive& operator<<(ULONGLONG v) { return PutLE(v, 8); }
    CArchive& operator<<(const CString& s);

    CArchive& operator>>(int& v) {
        v = int(std::uint32_t(GetLE(4)));
        return *this;
    }
    CArchive& operator>>(BYTE& v) {
        v = BYTE(GetLE(1));
        return *this;
    }
    CArchive& operator>>(WORD& v) {
        v = WORD(GetLE(2));
        return *this;
    }
    CArchive& operator>>(DWORD& v) {
        v = DWORD(GetLE(4));
        return *this;
    }
    CArchive& operator>>(ULONGLONG& v) {
        v = GetLE(8);
        return *this;
    }
    CArchive& operator>>(CString& s);

    void WriteCount(unsigned long long n);
    unsigned long long ReadCount();

    // Byte offset in the underlying stream, and how much is left to read.
    unsigned long long GetPosition() const { return m_file->GetPosition(); }
    unsigned long long BytesRemaining() const;

  private:
    CArchive& PutLE(unsigned long long v, int bytes);
    unsigned long long GetLE(int bytes);
    void ReadExact(void* buffer, size_t n);

    // Not owned: the destructor leaves the file open, and the file must outlive the archive.
    CFile* m_file;
    UINT m_mode;
};
