// The user's own folders by the XDG base-directory rules: a variable that
// holds an absolute path wins, anything else falls back to the folder under
// $HOME that the rules name.
#pragma once
#include <string>

// $XDG_CONFIG_HOME, else $HOME/.config.
std::string XdgConfigHome();
// $XDG_DATA_HOME, else $HOME/.local/share.
std::string XdgDataHome();
// The rule itself, for a value of the variable and of $HOME (either may be
// null). Relative values are ignored, as the rules require. Empty when
// neither gives a folder.
std::string XdgFolder(const char* value, const char* home, const char* fallbackUnderHome);
