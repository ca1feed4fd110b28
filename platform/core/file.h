// Files over POSIX: the platform's CFile, an in-memory file, wildcard search
// and the few file-system calls the module makes.
#pragma once
#include "platform/core/exceptions.h"
#include <vector>

class CFile {
  public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareDenyNone = 0x0040,
        modeNoTruncate = 0x0100,
        modeCreate = 0x1000,
        typeBinary = 0x8000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens or throws CFileException.
    CFile(const char16_t* path, UINT flags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    virtual BOOL Open(const char16_t* path, UINT flags, CFileException* error = nullptr);
    virtual UINT Read(void* buffer, UINT count);
    virtual void Write(const void* buffer, UINT count);
    virtual void Flush();
    virtual void Close();
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG Seek(long long offset, UINT from);
    CString GetFilePath() const { return m_path; }

  protected:
    int m_fd = -1;
    CString m_path;
};

// A file held in memory: what an archive over a byte buffer reads or fills.
class CMemFile : public CFile {
  public:
    CMemFile() = default;
    explicit CMemFile(std::vector<BYTE> data) : m_data(std::move(data)) {}
    CMemFile(const BYTE* data, size_t size) : m_data(data, data + size) {}
    BOOL Open(const char16_t*, UINT, CFileException* = nullptr) override { return TRUE; }
    UINT Read(void* buffer, UINT count) override;
    void Write(const void* buffer, UINT count) override;
    void Flush() override {}
    void Close() override {}
    ULONGLONG GetLength() const override { return m_data.size(); }
    ULONGLONG GetPosition() const override { return m_pos; }
    ULONGLONG Seek(long long offset, UINT from) override;
    const std::vector<BYTE>& Data() const { return m_data; }

  private:
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
};

// Finds the entries of one folder whose names match the wildcard ("*", "?")
// in the last path component.
class CFileFind {
  public:
    CFileFind() = default;
    ~CFileFind() { Close(); }
    BOOL FindFile(const char16_t* pattern = u"*.*");
    BOOL FindNextFile();
    CString GetFileName() const { return m_name; }
    CString GetFilePath() const { return m_dir + m_name; }
    BOOL IsDirectory() const { return m_isDir; }
    BOOL IsDots() const { return m_name == u"." || m_name == u".."; }
    void Close();

  private:
    std::vector<std::pair<CString, bool>> m_found;
    size_t m_next = 0;
    CString m_dir, m_name;
    bool m_isDir = false;
};

// True when name matches the wildcard pattern, ignoring case as the platform's
// file system would.
bool LvxWildcardMatch(const char16_t* pattern, const char16_t* name);

BOOL CreateDirectoryW(const char16_t* path, void* security = nullptr);
// Copies a regular file through a temporary file in the target's folder that
// is then renamed into place: a failed copy leaves the old target as it was,
// and a symbolic link at the target is replaced, not followed.
BOOL CopyFileW(const char16_t* from, const char16_t* to, BOOL failIfExists);
// Writes the bytes to path the same way as CopyFileW, flushed to disk first.
BOOL LvxWriteFileReplacing(const char16_t* path, const void* data, size_t size);
// True when a folder along relative ("a/b/c"), taken below root, is a symbolic
// link; root itself is not examined.
BOOL LvxIsLinkBelow(const char16_t* root, const char16_t* relative);
BOOL LvxIsRegularFile(const char16_t* path);

// A folder below a root that the caller names, held open: each step below the
// root is opened relative to the one before and never through a symbolic
// link, and files are written relative to the open folder. Swapping a folder
// of the path for a link meanwhile cannot take a write out of the root.
class LvxFolder {
  public:
    LvxFolder() = default;
    ~LvxFolder();
    LvxFolder(LvxFolder&& other) noexcept;
    LvxFolder& operator=(LvxFolder&& other) noexcept;
    LvxFolder(const LvxFolder&) = delete;
    LvxFolder& operator=(const LvxFolder&) = delete;

    // Opens root as given, then every component of relative ("a/b", "" for
    // the root itself), creating the missing ones when create is set. Not open
    // when a component is a link, not a folder, ".." or cannot be made;
    // Error() then tells why.
    static LvxFolder OpenBelow(const char16_t* root, const char16_t* relative, bool create);
    bool IsOpen() const { return m_fd >= 0; }
    int Error() const { return m_error; }

    // Copies a regular file into this folder as name (a plain name), through a
    // temporary file renamed into place: a failed copy keeps the old file, and
    // a link at name is replaced, never followed.
    BOOL CopyFileIn(const char16_t* from, const char16_t* name) const;
    // Writes the bytes as name the same way, flushed to disk first.
    BOOL WriteFileIn(const char16_t* name, const void* data, size_t size) const;
    // Renames the file at from (on the same file system) into this folder as
    // name, replacing what is there; a link at name is replaced, never
    // followed. errno tells why when it fails.
    BOOL MoveFileIn(const char16_t* from, const char16_t* name) const;
    // True when name in this folder (not followed when it is a link) is the
    // file at path.
    bool HoldsFile(const char16_t* name, const char16_t* path) const;

  private:
    int m_fd = -1;
    int m_error = 0;
};
BOOL LvxFileExists(const char16_t* path);
BOOL LvxIsDirectory(const char16_t* path);
