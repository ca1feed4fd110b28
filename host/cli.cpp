/*
 * Turns the program's arguments into a command, its options and its remaining arguments, and makes
 * text fit to print on a terminal. Commands and options are not listed here: registration objects
 * add them to two shared lists, which must be filled before ParseCommandLine runs, since it
 * refuses any option it cannot find there. Mistakes in the arguments are reported by throwing
 * UsageError.
 */
#include "host/cli.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace {
// A static inside a function is created on first use, so a registration object in another source
// file can add to the list whatever order static objects are constructed in.
std::vector<CommandInfo>& CommandList() {
    static std::vector<CommandInfo> list;
    return list;
}
std::vector<OptionInfo>& OptionList() {
    static std::vector<OptionInfo> list;
    return list;
}
} // namespace

CommandRegistration::CommandRegistration(const CommandInfo& entry) {
    CommandList().push_back(entry);
}
OptionRegistration::OptionRegistration(const OptionInfo& entry) {
    OptionList().push_back(entry);
}

const std::vector<CommandInfo>& Commands() {
    return CommandList();
}
const std::vector<OptionInfo>& KnownOptions() {
    return OptionList();
}

// When an option has several values the last one wins. The fallback stands in only for an option
// with no stored value; a stored empty string is returned as it is.
std::string Options::Get(const std::string& name, const std::string& fallback) const {
    auto it = m_values.find(name);
    return it == m_values.end() || it->second.empty() ? fallback : it->second.back();
}

// The shared empty vector lets an absent option return a reference that stays valid.
const std::vector<std::string>& Options::All(const std::string& name) const {
    static const std::vector<std::string> none;
    auto it = m_values.find(name);
    return it == m_values.end() ? none : it->second;
}

int Options::GetInt(const std::string& name, int fallback) const {
    if (!Has(name))
        return fallback;
    const std::string v = Get(name);
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    // The empty check is needed because strtol also stops at the terminator for an empty string.
    // "12x" fails because parsing stops at the x.
    if (v.empty() || *end || n < INT32_MIN || n > INT32_MAX)
        throw UsageError(name + " needs an integer, not '" + v + "'");
    return int(n);
}

// The first word that is not an option is the command and later ones are its arguments; options
// may stand anywhere before "--". After it, words starting with dashes are plain words too.
Options ParseCommandLine(int argc, char** argv) {
    Options o;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (a == "-h" && !optionsEnded)
            a = "--help";
        if (!optionsEnded && a.rfind("--", 0) == 0 && a.size() > 2) {
            // A file named like an option ("--record=x.mp3" from *.mp3) among
            // the arguments would redirect the command: refused, not guessed.
            struct stat st;
            // lstat does not follow links, so a dangling link with that name counts as a file as
            // well.
            if (!o.args.empty() && ::lstat(a.c_str(), &st) == 0)
                throw UsageError("'" + TerminalText(a) +
                                 "' is an option and also a file here; put the files after '--' or write ./" +
                                 TerminalText(a));
            std::string name = a, value;
            bool inlineValue = false;
            // Splits at the first '=', so the value may contain more of them: --a=b=c gives --a
            // and b=c.
            if (size_t eq = a.find('='); eq != std::string::npos) {
                name = a.substr(0, eq);
                value = a.substr(eq + 1);
                inlineValue = true;
            }
            auto entry = std::find_if(KnownOptions().begin(), KnownOptions().end(),
                                      [&](const OptionInfo& s) { return name == s.name; });
            if (entry == KnownOptions().end())
                throw UsageError("unknown option " + name);
            if (entry->value && !inlineValue) {
                if (i + 1 >= argc)
                    throw UsageError(name + " needs a value (" + entry->value + ")");
                // Takes the next word whatever it looks like, even "--" or another option's name.
                value = argv[++i];
            } else if (!entry->value && inlineValue) {
                throw UsageError(name + " takes no value");
            }
            o.Add(name, value);
        } else if (o.command.empty()) {
            o.command = a;
        } else {
            o.args.push_back(a);
        }
    }
    return o;
}

// Valid UTF-8 passes through, while control characters and malformed bytes become visible escapes:
// an ESC byte prints as \x1b. Backslashes are not escaped, so the result cannot be turned back
// reliably.
std::string TerminalText(const std::string& text, bool keepLineBreaks) {
    std::string out;
    out.reserve(text.size());
    char buf[12];
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = (unsigned char)text[i];
        if (c < 0x80) {
            if ((c < 0x20 && !(keepLineBreaks && c == '\n')) || c == 0x7F) {
                std::snprintf(buf, sizeof buf, "\\x%02x", c);
                out += buf;
            } else {
                out += char(c);
            }
            ++i;
            continue;
        }
        // One UTF-8 sequence: its length from the lead byte, each follower
        // 10xxxxxx, no overlong form, no surrogate, nothing past U+10FFFF.
        const size_t n = c >= 0xC2 && c <= 0xDF   ? 2
                         : c >= 0xE0 && c <= 0xEF ? 3
                         : c >= 0xF0 && c <= 0xF4 ? 4
                                                  : 0;
        unsigned long cp = n == 2 ? c & 0x1F : n == 3 ? c & 0x0F : c & 0x07;
        bool valid = n != 0 && i + n <= text.size();
        for (size_t k = 1; valid && k < n; ++k) {
            const unsigned char f = (unsigned char)text[i + k];
            valid = (f & 0xC0) == 0x80;
            cp = cp << 6 | (f & 0x3F);
        }
        valid = valid && !(n == 3 && cp < 0x800) && !(n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) &&
                !(cp >= 0xD800 && cp <= 0xDFFF);
        if (!valid) {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
            // Skips one byte only, so the next is tried as a fresh start: C3 41 prints as \xc3
            // followed by A.
            ++i;
            continue;
        }
        // Besides the C1 controls, these are the marks that change text direction and could make a
        // line display in a different order from its characters.
        const bool control = (cp >= 0x80 && cp <= 0x9F) || cp == 0x61C || cp == 0x200E || cp == 0x200F ||
                             (cp >= 0x202A && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
        if (control) {
            std::snprintf(buf, sizeof buf, "\\u%04lx", cp);
            out += buf;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out;
}

std::string Narrow(const CString& s) {
    return s.ToUtf8();
}
std::string NarrowPath(const CString& s) {
    return s.ToFileName();
}
// Converts by the file-name rules, so it pairs with NarrowPath rather than Narrow.
CString Wide(const std::string& s) {
    return CString::FromFileName(s);
}
