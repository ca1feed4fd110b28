/*
 * Finds the element module, loads it and hands out elements whose lifetime is tied to it. Locate
 * picks a path, the constructor opens that file and resolves the entry points, and Create wraps a
 * new element in a pointer that gives it back to the module's own delete function. Elements must
 * therefore be destroyed before the ElementModule that made them.
 */
#include "host/module.h"
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string ProgramDir() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the string is built from the returned length.
    std::string p(buf, size_t(n));
    size_t slash = p.rfind('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}
bool Exists(const std::string& p) {
    struct stat st;
    // stat follows symbolic links, so a link to a regular file counts while a folder does not.
    return ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
} // namespace

std::string ElementModule::Locate(const std::string& explicitPath) {
    // A path that was asked for is returned unchecked: if it is wrong, the constructor reports it
    // instead of another module being loaded quietly.
    if (!explicitPath.empty())
        return explicitPath;
    if (const char* env = std::getenv("LUMIVOX_MODULE"); env && *env)
        return env;
    const std::string dir = ProgramDir();
    for (const std::string& candidate : {dir + "/lumivox.brx64", dir + "/../lib/lumivox/lumivox.brx64"})
        if (Exists(candidate))
            return candidate;
    // Nothing was found; this path still gives the constructor's error message a place to name.
    return dir + "/lumivox.brx64";
}

ElementModule::ElementModule(const std::string& path) : m_path(path) {
    if (!Exists(path))
        throw HostError("module not found: " + path + " (give --module PATH or set LUMIVOX_MODULE)");
    // RTLD_NOW binds all symbols at once, so an unresolved function fails here with a message and
    // not in the middle of a command.
    m_handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_handle)
        throw HostError(std::string("cannot load module ") + path + ": " + ::dlerror());
    auto need = [&](const char* name) {
        void* p = ::dlsym(m_handle, name);
        if (!p)
            throw HostError(path + " is not a Lumivox module: it has no function " + name);
        return p;
    };
    m_toolbarBitmap = reinterpret_cast<HBITMAP (*)()>(need("GetToolbarBitmap"));
    m_toolbarText = reinterpret_cast<int (*)(char16_t*, unsigned)>(need("GetToolbarText"));
    m_create = reinterpret_cast<IBrixelElement* (*)()>(need("CreateExtensionObject"));
    m_delete = reinterpret_cast<void (*)(IBrixelElement*)>(need("DeleteExtensionObject"));
    m_description = reinterpret_cast<int (*)(char16_t*, unsigned)>(need("GetDescription"));
}

ElementModule::~ElementModule() {
    // After this the function pointers lead nowhere, and so would the deleter of an element still
    // alive.
    if (m_handle)
        ::dlclose(m_handle);
}

std::u16string ElementModule::GetToolbarText() const {
    char16_t buf[256] = {};
    m_toolbarText(buf, 256);
    return buf;
}

std::u16string ElementModule::GetDescription() const {
    char16_t buf[1024] = {};
    m_description(buf, 1024);
    return buf;
}

ElementModule::Element ElementModule::Create() const {
    IBrixelElement* e = m_create();
    if (!e)
        throw HostError("the module could not create an element");
    return Element(e, Deleter{this});
}

std::string ElementModule::ManualPath() const {
    // The module names its own file by its real path (symbolic links and
    // "..", resolved), so that both Help commands open the same file.
    std::error_code ec;
    std::string path = std::filesystem::canonical(m_path, ec).string();
    if (ec)
        path = m_path;
    // The longest ending comes first: replacing ".brx" first would turn ".brx64" into ".pdf64".
    // The inner loop ends because ".pdf" contains none of the three.
    for (const std::string from : {".brx64", ".brx", ".ubrx"})
        for (size_t at; (at = path.find(from)) != std::string::npos;)
            path.replace(at, from.size(), ".pdf");
    return path;
}
