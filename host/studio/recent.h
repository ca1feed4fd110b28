// The projects opened or saved last (File > Open Recent), newest first, kept
// as one absolute path a line in the user's config folder.
#pragma once
#include <string>
#include <vector>

class RecentProjects {
  public:
    static constexpr size_t kMax = 8;

    // Reads the list from file; a missing or unreadable file is an empty list.
    explicit RecentProjects(std::string file);
    // $XDG_CONFIG_HOME/lumivox/recent-projects (else under ~/.config); empty
    // when there is no home folder, and then nothing is kept.
    static std::string DefaultFile();

    const std::vector<std::string>& Paths() const { return m_paths; }
    // Puts path first (once), keeps at most kMax, and writes the file.
    // False when the file could not be written; the list in memory holds.
    bool Add(const std::string& path);
    bool Remove(const std::string& path);

  private:
    bool Write() const;

    std::string m_file;
    std::vector<std::string> m_paths;
};
