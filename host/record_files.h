// The host's file helpers, below the commands, the page and the project:
// element records to and from bytes, whole files read with a cap, and files
// replaced atomically. They know nothing of the command line.
#pragma once
#include "host/extension_interface.h"
#include "host/module.h"
#include <string>
#include <vector>

// A folder as the module expects it: ending with "/".
std::string WithSlash(std::string dir);

// Reads a record into the element; a short or malformed record becomes
// HostError "bad project record at byte N".
void LoadRecordFile(IBrixelElement& e, const std::string& path);
void LoadRecordBytes(IBrixelElement& e, const std::vector<BYTE>& bytes, const std::string& what);
std::vector<BYTE> StoreRecordBytes(IBrixelElement& e);
// Writes a temporary file next to the target and renames it over the old one.
void WriteFileAtomically(const std::string& path, const std::vector<BYTE>& bytes);
// A work folder removed with all it holds when the scope ends, however it ends.
class RemovedAtEnd {
  public:
    explicit RemovedAtEnd(std::string folder) : m_folder(std::move(folder)) {}
    ~RemovedAtEnd();
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;

  private:
    std::string m_folder;
};
// Reads a record or project file. A file that is not a regular file (a pipe,
// a device) or larger than kMaxInputFileSize is refused at once with HostError;
// with magic, a file that does not start with it is refused with
// HostError(path + notMagic) after reading only its first block.
constexpr unsigned long long kMaxInputFileSize = 256ull << 20;
std::vector<BYTE> ReadWholeFile(const std::string& path, const std::string& magic = "",
                                const std::string& notMagic = "");
