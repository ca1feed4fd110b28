/*
 * Keeps the recent list in memory and mirrors it to a text file. The constructor reads the file
 * once; Add and Remove change the list first and then rewrite the whole file through Write, so a
 * failed write loses nothing in memory.
 */
#include "host/studio/recent.h"
#include "host/xdg.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

RecentProjects::RecentProjects(std::string file) : m_file(std::move(file)) {
    std::ifstream in(m_file);
    for (std::string line; std::getline(in, line) && m_paths.size() < kMax;)
        if (!line.empty() && line[0] == '/' &&
            std::find(m_paths.begin(), m_paths.end(), line) == m_paths.end())
            m_paths.push_back(line);
}

std::string RecentProjects::DefaultFile() {
    const std::string config = XdgConfigHome();
    return config.empty() ? "" : config + "/lumivox/recent-projects";
}

bool RecentProjects::Add(const std::string& path) {
    std::error_code ec;
    // Gives one spelling per path so the erase below finds an older entry: "/a/../b/x.lvxp"
    // becomes "/b/x.lvxp". Symbolic links are not resolved.
    const std::string full = fs::absolute(path, ec).lexically_normal().string();
    if (ec || full.find('\n') != std::string::npos)
        return false; // a name with a line break cannot be kept one a line
    std::erase(m_paths, full);
    m_paths.insert(m_paths.begin(), full);
    if (m_paths.size() > kMax)
        m_paths.resize(kMax);
    return Write();
}

bool RecentProjects::Remove(const std::string& path) {
    // Compares the text exactly, so pass a path as Paths() lists it.
    std::erase(m_paths, path);
    return Write();
}

bool RecentProjects::Write() const {
    if (m_file.empty())
        return false;
    std::error_code ec;
    fs::create_directories(fs::path(m_file).parent_path(), ec);
    // Written beside and renamed over, so a second studio reading it never
    // sees half a list.
    const std::string tmp = m_file + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(tmp, std::ios::trunc);
        for (const std::string& p : m_paths)
            out << p << '\n';
        // Closing flushes the buffer, so a full disk shows in the test below, before the rename
        // replaces the old list.
        out.close();
        if (!out) {
            fs::remove(tmp, ec);
            return false;
        }
    }
    fs::rename(tmp, m_file, ec);
    if (!ec)
        return true;
    fs::remove(tmp, ec);
    return false;
}
