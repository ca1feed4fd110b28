// POSIX implementation of the file stand-ins.
#include "platform/core/file.h"
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Wraps POSIX descriptors in CFile, keeps the same interface over a byte vector in CMemFile, lists
// folders by wildcard, and replaces files through temporary ones. CFile calls turn errno into a
// CFileException cause, while the free functions and LvxFolder report failure through their return
// values. Writes that replace a file share one sequence: create a hidden temporary in the target's
// folder, fill it, close it, then rename or link it into place, removing it on failure. LvxFolder
// repeats that sequence relative to an open folder descriptor, so the folder's path is not looked
// up again.
int CauseOf(int err) {
    switch (err) {
    case ENOENT:
        return CFileException::fileNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return CFileException::accessDenied;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EISDIR:
        return CFileException::badPath;
    case ENOSPC:
        return CFileException::diskFull;
    case EMFILE:
        return CFileException::tooManyOpenFiles;
    default:
        return CFileException::genericException;
    }
}
} // namespace

// Open leaves m_fd at -1 when it fails, so throwing here leaks no descriptor even though the
// destructor does not run for a half-built object.
CFile::CFile(const char16_t* path, UINT flags) {
    CFileException e;
    if (!Open(path, flags, &e))
        throw e;
}

// Calls ::close directly because Close can throw, which a destructor must not do; a close error is
// therefore lost unless the caller closes explicitly first.
CFile::~CFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

BOOL CFile::Open(const char16_t* path, UINT flags, CFileException* error) {
    // Reopening drops the descriptor held so far, which would otherwise leak. Close may throw
    // here, before the new path is touched.
    if (m_fd >= 0)
        Close();
    m_path = path;
    // modeRead is zero and cannot be tested as a bit, so it is what remains when neither write
    // flag is set. modeReadWrite wins if both are given.
    int mode = (flags & modeReadWrite) ? O_RDWR : (flags & modeWrite) ? O_WRONLY : O_RDONLY;
    // Truncation needs modeCreate without modeNoTruncate; modeWrite alone keeps the existing
    // contents and overwrites from the start.
    if (flags & modeCreate) {
        mode |= O_CREAT;
        if (!(flags & modeNoTruncate))
            mode |= O_TRUNC;
    }
    m_fd = ::open(m_path.ToFileName().c_str(), mode | O_CLOEXEC, 0644);
    if (m_fd < 0) {
        if (error)
            *error = CFileException(CauseOf(errno), errno, m_path);
        return FALSE;
    }
    struct stat st;
    // POSIX lets a folder be opened for reading, so success of ::open does not yet prove that this
    // is a file.
    if (::fstat(m_fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        ::close(m_fd);
        m_fd = -1;
        if (error)
            *error = CFileException(CFileException::accessDenied, EISDIR, m_path);
        return FALSE;
    }
    return TRUE;
}

UINT CFile::Read(void* buffer, UINT count) {
    size_t done = 0;
    // ::read may deliver less than asked, so the loop goes on until count is reached or the end of
    // the file. A result below count therefore means the end, and errors throw.
    while (done < count) {
        ssize_t n = ::read(m_fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            AfxThrowFileException(CauseOf(errno), errno, m_path);
        if (n == 0)
            break;
        done += size_t(n);
    }
    return UINT(done);
}

void CFile::Write(const void* buffer, UINT count) {
    size_t done = 0;
    // A short write is continued from where it stopped: if 100 bytes are asked and 60 are taken,
    // the next call passes the remaining 40.
    while (done < count) {
        ssize_t n = ::write(m_fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            AfxThrowFileException(CauseOf(errno), errno, m_path);
        done += size_t(n);
    }
}

void CFile::Flush() {
    // EINVAL and EROFS mean that the descriptor does not support syncing, as with a pipe, and are
    // not treated as lost data.
    if (m_fd >= 0 && ::fsync(m_fd) != 0 && errno != EINVAL && errno != EROFS)
        AfxThrowFileException(CauseOf(errno), errno, m_path);
}

void CFile::Close() {
    if (m_fd >= 0) {
        int r = ::close(m_fd);
        // The descriptor is forgotten before the result is examined, so a throw below cannot lead
        // the destructor to close the same number again.
        m_fd = -1;
        if (r != 0 && errno != EINTR)
            AfxThrowFileException(CauseOf(errno), errno, m_path);
    }
}

// Reports 0 both for an empty file and when there is no open file or fstat fails; it never throws.
ULONGLONG CFile::GetLength() const {
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return ULONGLONG(st.st_size);
}

ULONGLONG CFile::GetPosition() const {
    // A zero move from the current position only asks where the descriptor stands. Descriptors
    // that cannot seek report 0.
    off_t p = m_fd < 0 ? 0 : ::lseek(m_fd, 0, SEEK_CUR);
    return p < 0 ? 0 : ULONGLONG(p);
}

ULONGLONG CFile::Seek(long long offset, UINT from) {
    // Values of from other than begin and current count from the end, so an offset of -4 in a
    // 10-byte file gives position 6.
    off_t p = ::lseek(m_fd, offset, from == begin ? SEEK_SET : from == current ? SEEK_CUR : SEEK_END);
    if (p < 0)
        AfxThrowFileException(CFileException::badSeek, errno, m_path);
    return ULONGLONG(p);
}

UINT CMemFile::Read(void* buffer, UINT count) {
    // The inner min keeps the subtraction from wrapping when m_pos lies beyond the data, as Seek
    // permits; the read then yields 0 bytes.
    size_t n = std::min<size_t>(count, m_data.size() - std::min(m_pos, m_data.size()));
    if (n)
        std::memcpy(buffer, m_data.data() + m_pos, n);
    m_pos += n;
    return UINT(n);
}

void CMemFile::Write(const void* buffer, UINT count) {
    // Grows the data only when the write reaches past its end. With 10 bytes and m_pos at 6,
    // writing 8 gives 14 bytes; a gap left by seeking beyond the end is filled with zeros.
    if (m_pos + count > m_data.size())
        m_data.resize(m_pos + count);
    if (count)
        std::memcpy(m_data.data() + m_pos, buffer, count);
    m_pos += count;
}

ULONGLONG CMemFile::Seek(long long offset, UINT from) {
    long long base = from == begin ? 0 : from == current ? (long long)m_pos : (long long)m_data.size();
    long long p = base + offset;
    // Only positions before the start are refused. One beyond the end is kept, and the data does
    // not grow until something is written there.
    if (p < 0)
        AfxThrowFileException(CFileException::badSeek);
    m_pos = size_t(p);
    return m_pos;
}

// Greedy matching with a single point of return: star remembers the last "*" and mark the place in
// name up to which it has swallowed text. Going back to the latest star is enough, since an
// earlier one could gain nothing by taking more.
bool LvxWildcardMatch(const char16_t* pattern, const char16_t* name) {
    const char16_t *p = pattern, *n = name, *star = nullptr, *mark = nullptr;
    while (*n) {
        // "?" takes exactly one unit of name. The test against "*" keeps a literal star in a name
        // from being matched as an ordinary character, which would lose the wildcard.
        if (*p == u'?' || (*p && *p != u'*' && LvxToLower(*p) == LvxToLower(*n))) {
            ++p;
            ++n;
        } else if (*p == u'*') {
            star = p++;
            mark = n;
        } else if (star) {
            // On a mismatch the last star swallows one more unit and the rest of the pattern
            // starts over. For "*bc" and "abbc", the try at the first "b" fails on the second, and
            // the next try succeeds.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which can match nothing, may remain.
    while (*p == u'*')
        ++p;
    // "*.*" also matches names without a dot, as on the platform.
    if (p[0] == u'.' && p[1] == u'*' && !p[2])
        return true;
    return !*p;
}

// Reads the whole folder at once, so FindNextFile works on a snapshot and later changes to the
// folder do not show. Returns TRUE when something matched, but the first name is set only by the
// first FindNextFile.
BOOL CFileFind::FindFile(const char16_t* pattern) {
    Close();
    CString full(pattern ? pattern : u"*.*");
    // Either kind of slash ends the folder part. With none, slash is -1, so m_dir is empty and
    // Mid(0) below takes the whole pattern as the mask.
    int slash = std::max(full.ReverseFind(u'/'), full.ReverseFind(u'\\'));
    m_dir = slash >= 0 ? full.Left(slash + 1) : CString();
    CString mask = full.Mid(slash + 1);
    std::string dir = m_dir.IsEmpty() ? std::string(".") : m_dir.ToFileName();
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return FALSE;
    std::vector<std::pair<CString, bool>> all;
    while (dirent* e = ::readdir(d)) {
        CString name = CString::FromFileName(e->d_name);
        if (!LvxWildcardMatch(mask, name))
            continue;
        struct stat st;
        // stat follows links, so a link to a folder counts as a folder. An entry that cannot be
        // examined, such as a dangling link, is still listed, as a non-folder.
        bool isDir = ::stat((dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        all.emplace_back(name, isDir);
    }
    ::closedir(d);
    // Directory order is arbitrary here; name order makes "the first match" stable.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    m_found = std::move(all);
    m_next = 0;
    return !m_found.empty();
}

// Moves to the next match and tells whether another follows it. With two matches it returns TRUE,
// then FALSE, and the second name is valid despite the FALSE, so callers must use the entry before
// they test the result.
BOOL CFileFind::FindNextFile() {
    if (m_next >= m_found.size())
        return FALSE;
    m_name = m_found[m_next].first;
    m_isDir = m_found[m_next].second;
    ++m_next;
    return m_next < m_found.size();
}

void CFileFind::Close() {
    m_found.clear();
    m_next = 0;
    m_name.Empty();
    m_isDir = false;
}

// Creates one level only: it fails when the parent is absent or the name already exists. The
// second argument is ignored.
BOOL CreateDirectoryW(const char16_t* path, void*) {
    return ::mkdir(CString(path).ToFileName().c_str(), 0755) == 0;
}

namespace {
// A new file in the folder of `path`, under a short hidden name, so that the
// rename that puts it in place never crosses a file system and a long target
// name still leaves room for the temporary one.
int CreateTemporaryBeside(const std::string& path, std::string& tmp) {
    const size_t slash = path.rfind('/');
    // For "dir/a.txt" the template is "dir/.lvx-XXXXXX"; a path without a slash uses the current
    // folder. mkostemp writes the chosen name back into tmp, which the caller needs for the rename
    // or the cleanup.
    tmp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".lvx-XXXXXX";
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    // mkostemp creates the file for its owner alone, and the rename would carry that mode over to
    // the target.
    if (fd >= 0)
        ::fchmod(fd, 0644);
    return fd;
}

bool WriteAll(int fd, const char* data, size_t size) {
    for (size_t done = 0; done < size;) {
        ssize_t w = ::write(fd, data + done, size - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        done += size_t(w);
    }
    return true;
}

// Reads in to its end into out; false on a read or write error.
bool CopyAll(int in, int out) {
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(in, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        if (!WriteAll(out, buf, size_t(n)))
            return false;
    }
}

// Closes the finished temporary file and puts it in place. rename replaces the
// directory entry itself: a symbolic link planted at the target is replaced,
// never written through, and a failed write never leaves a truncated target.
BOOL PlaceTemporary(int fd, bool written, const std::string& tmp, const std::string& path,
                    bool failIfExists) {
    // close comes first in the condition so that the descriptor is released even when writing
    // failed; an error that only close reports also counts as a failed write.
    bool ok = ::close(fd) == 0 && written;
    // rename would silently replace an existing target. link refuses one in a single step, leaving
    // no gap between a check and the creation.
    if (ok && !failIfExists)
        ok = ::rename(tmp.c_str(), path.c_str()) == 0;
    else if (ok)
        ok = ::link(tmp.c_str(), path.c_str()) == 0;
    // After link the file has two names, so the temporary one goes on success too. After a
    // successful rename it no longer exists.
    if (!ok || failIfExists)
        ::unlink(tmp.c_str());
    return ok ? TRUE : FALSE;
}
} // namespace

BOOL CopyFileW(const char16_t* from, const char16_t* to, BOOL failIfExists) {
    std::string src = CString(from).ToFileName(), dst = CString(to).ToFileName();
    // Non-blocking so that a path naming a pipe fails below instead of
    // waiting for a writer forever; reads of a regular file are unaffected.
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return FALSE;
    struct stat st;
    // Checked on the open descriptor rather than the path, so the file examined is the file that
    // is copied.
    if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(in);
        return FALSE;
    }
    std::string tmp;
    int out = CreateTemporaryBeside(dst, tmp);
    if (out < 0) {
        ::close(in);
        return FALSE;
    }
    const bool ok = CopyAll(in, out);
    ::close(in);
    return PlaceTemporary(out, ok, tmp, dst, failIfExists);
}

BOOL LvxWriteFileReplacing(const char16_t* path, const void* data, size_t size) {
    const std::string dst = CString(path).ToFileName();
    std::string tmp;
    int out = CreateTemporaryBeside(dst, tmp);
    if (out < 0)
        return FALSE;
    // fsync runs before the rename, so the new name does not come to stand for contents that have
    // not yet been flushed.
    const bool ok = WriteAll(out, static_cast<const char*>(data), size) && ::fsync(out) == 0;
    return PlaceTemporary(out, ok, tmp, dst, false);
}

BOOL LvxIsLinkBelow(const char16_t* root, const char16_t* relative) {
    std::string path = CString(root).ToFileName();
    const std::string rel = CString(relative).ToFileName();
    // Extends path by one component per round and tests each, including the last: root "/r" with
    // "a/b" examines "/r/a", then "/r/a/b". Empty components are skipped, and one that does not
    // exist counts as no link.
    for (size_t from = 0; from <= rel.size();) {
        size_t slash = rel.find('/', from);
        if (slash == std::string::npos)
            slash = rel.size();
        if (slash > from) {
            if (!path.empty() && path.back() != '/')
                path += '/';
            path.append(rel, from, slash - from);
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
                return TRUE;
        }
        from = slash + 1;
    }
    return FALSE;
}

BOOL LvxIsRegularFile(const char16_t* path) {
    struct stat st;
    return ::stat(CString(path).ToFileName().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

BOOL LvxFileExists(const char16_t* path) {
    struct stat st;
    return ::stat(CString(path).ToFileName().c_str(), &st) == 0;
}

BOOL LvxIsDirectory(const char16_t* path) {
    struct stat st;
    return ::stat(CString(path).ToFileName().c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

namespace {
// Refuses names that would lead out of the open folder or denote the folder itself, since the *at
// calls would otherwise resolve them.
bool IsPlainName(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// A new file in the open folder under a short hidden name, as CreateTemporaryBeside.
int CreateTemporaryIn(int folder, std::string& tmp) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long long counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        struct timespec now;
        ::clock_gettime(CLOCK_REALTIME, &now);
        // Clock, process id and counter only make clashes rare; the counter separates threads that
        // read the same time. O_EXCL below is what guarantees a new file.
        unsigned long long x = (unsigned long long)now.tv_nsec * 6364136223846793005ULL ^
                               (unsigned long long)::getpid() << 32 ^
                               __atomic_add_fetch(&counter, 1, __ATOMIC_RELAXED);
        tmp = ".lvx-";
        for (int i = 0; i < 6; ++i, x /= 62)
            tmp += kChars[x % 62];
        const int fd =
            ::openat(folder, tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        // Only a name already taken is worth another try. Other errors would repeat, so they are
        // returned at once with errno intact.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Takes over fd and closes it in every case, then renames within the one folder; the temporary is
// removed if writing, closing or renaming failed.
BOOL PlaceTemporaryIn(int folder, int fd, bool written, const std::string& tmp, const std::string& name) {
    bool ok = ::close(fd) == 0 && written;
    if (ok)
        ok = ::renameat(folder, tmp.c_str(), folder, name.c_str()) == 0;
    if (!ok)
        ::unlinkat(folder, tmp.c_str(), 0);
    return ok ? TRUE : FALSE;
}
} // namespace

LvxFolder::~LvxFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

LvxFolder::LvxFolder(LvxFolder&& other) noexcept : m_fd(other.m_fd), m_error(other.m_error) {
    // The source gives up its descriptor, so only one object closes it.
    other.m_fd = -1;
}

LvxFolder& LvxFolder::operator=(LvxFolder&& other) noexcept {
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_error = other.m_error;
        other.m_fd = -1;
    }
    return *this;
}

LvxFolder LvxFolder::OpenBelow(const char16_t* root, const char16_t* relative, bool create) {
    LvxFolder out;
    const std::string top = CString(root).ToFileName(), rel = CString(relative).ToFileName();
    // The root is opened without O_NOFOLLOW, so it may itself be a link; an empty root means the
    // current folder.
    int fd = ::open(top.empty() ? "." : top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Holds one descriptor at a time, that of the deepest folder reached. Each round opens the
    // next component relative to it and then closes it; a failure leaves fd at -1, which ends the
    // loop.
    for (size_t from = 0; fd >= 0 && from < rel.size();) {
        size_t slash = rel.find('/', from);
        if (slash == std::string::npos)
            slash = rel.size();
        const std::string part = rel.substr(from, slash - from);
        from = slash + 1;
        if (part.empty() || part == ".")
            continue;
        if (part == "..") {
            ::close(fd);
            fd = -1;
            errno = EPERM;
            break;
        }
        // EEXIST is accepted here whatever the existing entry is; the openat below then refuses a
        // link or a non-folder.
        if (create && ::mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            const int err = errno;
            ::close(fd);
            fd = -1;
            errno = err;
            break;
        }
        const int next = ::openat(fd, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved because close may overwrite errno, which is read after the loop to fill m_error.
        const int err = errno;
        ::close(fd);
        fd = next;
        errno = err;
    }
    out.m_fd = fd;
    out.m_error = fd >= 0 ? 0 : errno;
    return out;
}

BOOL LvxFolder::CopyFileIn(const char16_t* from, const char16_t* name) const {
    const std::string src = CString(from).ToFileName(), dst = CString(name).ToFileName();
    if (m_fd < 0 || !IsPlainName(dst))
        return FALSE;
    // Non-blocking for the same reason as in CopyFileW.
    const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (in < 0)
        return FALSE;
    struct stat st;
    std::string tmp;
    // tmp is filled only when in is a regular file; other kinds give -1 and share the cleanup with
    // a failed creation.
    const int out = ::fstat(in, &st) == 0 && S_ISREG(st.st_mode) ? CreateTemporaryIn(m_fd, tmp) : -1;
    if (out < 0) {
        ::close(in);
        return FALSE;
    }
    const bool ok = CopyAll(in, out);
    ::close(in);
    return PlaceTemporaryIn(m_fd, out, ok, tmp, dst);
}

BOOL LvxFolder::WriteFileIn(const char16_t* name, const void* data, size_t size) const {
    const std::string dst = CString(name).ToFileName();
    std::string tmp;
    const int out = m_fd >= 0 && IsPlainName(dst) ? CreateTemporaryIn(m_fd, tmp) : -1;
    if (out < 0)
        return FALSE;
    const bool ok = WriteAll(out, static_cast<const char*>(data), size) && ::fsync(out) == 0;
    return PlaceTemporaryIn(m_fd, out, ok, tmp, dst);
}

BOOL LvxFolder::MoveFileIn(const char16_t* from, const char16_t* name) const {
    const std::string src = CString(from).ToUtf8(), dst = CString(name).ToUtf8();
    if (m_fd < 0 || !IsPlainName(dst)) {
        // No system call has run yet, so errno is set by hand: EBADF for a folder that is not
        // open, EINVAL for a name that is not plain.
        errno = m_fd < 0 ? EBADF : EINVAL;
        return FALSE;
    }
    return ::renameat(AT_FDCWD, src.c_str(), m_fd, dst.c_str()) == 0;
}

// Compares device and inode rather than text, so differently spelled paths and hard links to one
// file count as equal. A link at path is followed, one at name is not.
bool LvxFolder::HoldsFile(const char16_t* name, const char16_t* path) const {
    struct stat here, there;
    return m_fd >= 0 &&
           ::fstatat(m_fd, CString(name).ToFileName().c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::stat(CString(path).ToFileName().c_str(), &there) == 0 && here.st_dev == there.st_dev &&
           here.st_ino == there.st_ino;
}
