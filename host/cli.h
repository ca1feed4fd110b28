// The command line of lumivox-host: options and commands register themselves
// from the file that implements them, so each command stays in one place.
#pragma once
#include "host/module.h"
#include <map>
#include <string>
#include <vector>

struct OptionInfo {
    const char* name;  // "--record"
    const char* value; // placeholder for its value ("FILE"), or null for a switch
    const char* help;
};

class Options {
  public:
    bool Has(const std::string& name) const { return m_values.count(name) != 0; }
    std::string Get(const std::string& name, const std::string& fallback = "") const;
    const std::vector<std::string>& All(const std::string& name) const;
    // Throws HostError when the value is not an integer.
    int GetInt(const std::string& name, int fallback) const;
    void Add(const std::string& name, const std::string& value) { m_values[name].push_back(value); }

    std::string command;
    std::vector<std::string> args;

  private:
    std::map<std::string, std::vector<std::string>> m_values;
};

struct HostContext {
    const ElementModule& module;
    const Options& options;
};

struct CommandInfo {
    const char* name;
    const char* usage;   // "save FILE"
    const char* summary; // one line
    const char* help;    // what it does, with an example
    int (*run)(HostContext&);
};

struct CommandRegistration {
    explicit CommandRegistration(const CommandInfo& entry);
};
struct OptionRegistration {
    explicit OptionRegistration(const OptionInfo& entry);
};

const std::vector<CommandInfo>& Commands();
const std::vector<OptionInfo>& KnownOptions();

// Parses argv into options and the command; options may stand before or after
// the command word, and "--" ends them. Throws HostError on an unknown option
// or a missing value, and when a word that looks like an option, after the
// arguments began, is also the name of a file.
Options ParseCommandLine(int argc, char** argv);

// A usage error: the message and a pointer to --help, exit code 2.
struct UsageError : HostError {
    using HostError::HostError;
};

// A text as the programs print it to a terminal: C0 and C1 controls, DEL,
// the bidirectional controls and bytes that are not UTF-8 become escapes
// ("\x1b", "\u202e", "\xff"), so that a file name or a tag text cannot
// move the cursor, set the title or reorder the line it stands in. Line
// breaks are kept when keepLineBreaks is set (a message of several lines).
std::string TerminalText(const std::string& text, bool keepLineBreaks = false);

// UTF-16 <-> UTF-8 at the edge of the host. Wide keeps every byte, so that a
// file name that is not UTF-8 reaches the file system as given; Narrow gives
// valid UTF-8 for texts and pages, NarrowPath the bytes of a path again.
std::string Narrow(const CString& s);
std::string NarrowPath(const CString& s);
CString Wide(const std::string& s);
