// Reading and writing the host's files: whole files with a size cap, files
// replaced atomically, and element records to and from bytes.
#include "host/record_files.h"
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

// Files and elements meet in plain byte vectors here. A load runs from ReadWholeFile to
// LoadRecordBytes, where the element parses the bytes through an in-memory archive; a store runs
// the same Serialize the other way and leaves the bytes to the caller, ready for
// WriteFileAtomically. The functions share no state, and failed opens, reads, writes and renames
// surface as HostError carrying the path and the system's reason.
std::string WithSlash(std::string dir) {
    // An empty name stays empty, because a lone slash would mean the filesystem root.
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir;
}

std::vector<BYTE> ReadWholeFile(const std::string& path, const std::string& magic,
                                const std::string& notMagic) {
    // Non-blocking, so that a pipe given as a file is refused instead of
    // waiting for a writer; a regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw HostError("cannot open " + path + ": " + std::strerror(errno));
    // Closes the descriptor on every way out, including the throws below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0)
        throw HostError("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        throw HostError("cannot read " + path + ": not a regular file");
    if ((unsigned long long)st.st_size > kMaxInputFileSize)
        throw HostError("cannot read " + path + ": it is " + std::to_string(st.st_size) +
                        " bytes, more than the 256 MiB a record or project may have");
    std::vector<BYTE> bytes;
    // Only a hint: the loop reads to end of file whatever size fstat gave.
    bytes.reserve(size_t(st.st_size));
    BYTE buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw HostError("cannot read " + path + ": " + std::strerror(errno));
        if (n == 0)
            break;
        // The magic is compared once, in the round where the total first reaches its length. With
        // an 8-byte magic and reads of 5 and 5 bytes, the second round has 10 >= 8 and 10 - 5 < 8,
        // so it compares then.
        bytes.insert(bytes.end(), buf, buf + n);
        // The magic decides before the rest is read; a file that grows while
        // being read stops at the cap.
        if (!magic.empty() && bytes.size() >= magic.size() && bytes.size() - size_t(n) < magic.size() &&
            !std::equal(magic.begin(), magic.end(), bytes.begin()))
            throw HostError(path + notMagic);
        if (bytes.size() > kMaxInputFileSize)
            throw HostError("cannot read " + path + ": it grew past 256 MiB while being read");
    }
    // A file shorter than the magic, even an empty one, never reached the comparison in the loop.
    if (!magic.empty() && bytes.size() < magic.size())
        throw HostError(path + notMagic);
    return bytes;
}

void LoadRecordBytes(IBrixelElement& e, const std::vector<BYTE>& bytes, const std::string& what) {
    CMemFile file(bytes);
    CArchive ar(&file, CArchive::load);
    // Only archive errors are reworded; other exceptions pass through unchanged.
    try {
        e.Serialize(ar);
    } catch (const CArchiveException& x) {
        throw HostError("bad project record at byte " + std::to_string(x.m_offset) + " of " + what + ": " +
                        x.GetMessage().ToUtf8());
    }
}

void LoadRecordFile(IBrixelElement& e, const std::string& path) {
    LoadRecordBytes(e, ReadWholeFile(path), path);
}

std::vector<BYTE> StoreRecordBytes(IBrixelElement& e) {
    CMemFile file;
    CArchive ar(&file, CArchive::store);
    e.Serialize(ar);
    return file.Data();
}

RemovedAtEnd::~RemovedAtEnd() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes) {
    // Same folder as the target, since rename cannot cross filesystems; mkstemp fills in the X's
    // in place.
    std::string tmp = path + ".tmp-XXXXXX";
    int fd = ::mkstemp(tmp.data());
    if (fd < 0)
        throw HostError("cannot write " + path + ": " + std::strerror(errno));
    size_t done = 0;
    // A write may take only part of the bytes, so each round continues at done.
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // Saved first, as close and unlink may overwrite errno.
            int err = errno;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw HostError("cannot write " + path + ": " + std::strerror(err));
        }
        done += size_t(n);
    }
    ::fchmod(fd, 0644);
    // Flushing comes before the rename, so that the target's name never points at data still
    // unwritten after a crash.
    if (::fsync(fd) != 0 || ::close(fd) != 0 || std::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        throw HostError("cannot write " + path + ": " + std::strerror(err));
    }
}
