/*
 * Collects commands and options from static registration objects, then checks the command line
 * against them. The registrations run during static initialization, so both lists are filled
 * before main parses anything. ParseCommandLine stores each option's values in the order given,
 * takes the first other word as the command and leaves the rest as arguments; the Options getters
 * then read that result.
 */
#include "host/cli.h"
#include <algorithm>
#include <cstdlib>

namespace {
// A function-local static is built on first use, so a registration in another source file can run
// first and still find a live list.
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

// The last occurrence wins. An explicit empty value, as in "--name=", is returned as empty; the
// fallback is for an absent option.
std::string Options::Get(const std::string& name, const std::string& fallback) const {
    auto it = m_values.find(name);
    return it == m_values.end() || it->second.empty() ? fallback : it->second.back();
}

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
    // Rejects trailing text such as "12x" as well as an empty value, instead of using the
    // fallback.
    if (v.empty() || *end || n < INT32_MIN || n > INT32_MAX)
        throw UsageError(name + " needs an integer, not '" + v + "'");
    return int(n);
}

Options ParseCommandLine(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-h")
            a = "--help";
        if (a.rfind("--", 0) == 0 && a.size() > 2) {
            std::string name = a, value;
            bool inlineValue = false;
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
                // The next word is taken whatever it looks like, so a value may start with a dash;
                // advancing i keeps it from being parsed again.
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

std::string Narrow(const CString& s) {
    return s.ToUtf8();
}
CString Wide(const std::string& s) {
    return CString::FromUtf8(s);
}
