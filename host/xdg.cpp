/*
 * Picks a per-user base folder from environment values alone; the disk is not consulted, so the
 * folder may not exist.
 */
#include "host/xdg.h"
#include <cstdlib>

std::string XdgFolder(const char* value, const char* home, const char* fallbackUnderHome) {
    // An empty value also fails here and falls through to home.
    if (value && value[0] == '/')
        return value;
    if (home && home[0] == '/')
        return std::string(home) + "/" + fallbackUnderHome;
    return "";
}

std::string XdgConfigHome() {
    return XdgFolder(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"), ".config");
}

std::string XdgDataHome() {
    return XdgFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), ".local/share");
}
