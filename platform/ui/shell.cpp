// The module's own path, opening a document with the desktop's handler, and
// the font catalogue.
#include "platform/ui/shell.h"
#include <cerrno>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <glib.h>
#include <set>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

DWORD GetModuleFileNameW(HMODULE module, char16_t* buffer, DWORD size) {
    if (!buffer || size == 0)
        return 0;
    Dl_info info{};
    // The module handle is an address inside the module (see exports.cpp);
    // without one, this layer's own code stands for the module.
    const void* where =
        module ? static_cast<const void*>(module) : reinterpret_cast<const void*>(&GetModuleFileNameW);
    if (!dladdr(where, &info) || !info.dli_fname || !*info.dli_fname) {
        buffer[0] = 0;
        return 0;
    }
    std::string path = info.dli_fname;
    if (path.find('/') == std::string::npos || path[0] != '/') {
        if (char* real = realpath(path.c_str(), nullptr)) {
            path = real;
            free(real);
        }
    }
    CString p = CString::FromFileName(path);
    DWORD n = DWORD(p.GetLength()) < size - 1 ? DWORD(p.GetLength()) : size - 1;
    for (DWORD i = 0; i < n; ++i)
        buffer[i] = p[int(i)];
    buffer[n] = 0;
    return n;
}

namespace {
void Reap(GPid pid, gint, gpointer) {
    g_spawn_close_pid(pid);
}
} // namespace

HINSTANCE ShellExecuteW(HWND, const char16_t* verb, const char16_t* file, const char16_t*, const char16_t*,
                        int) {
    auto code = [](std::intptr_t v) { return reinterpret_cast<HINSTANCE>(v); };
    if (verb && CString(verb).CompareNoCase(u"open") != 0)
        return code(SE_ERR_NOASSOC);
    if (!file || !*file)
        return code(SE_ERR_FNF);
    const std::string path = CString(file).ToFileName();
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return code(SE_ERR_FNF);
    // The path is one argument of xdg-open, never a command line: no shell
    // sees it, so spaces, quotes or semicolons in it are just characters.
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(path.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0)
        return code(SE_ERR_NOASSOC);
    // The event loop collects the child's exit, so no zombie is left behind.
    g_child_watch_add(pid, &Reap, nullptr);
    return code(42);
}

namespace {
// A face whose only character maps are the symbol kind cannot show text in
// a font list.
bool IsSymbolEncoded(FT_Library lib, const char* file, int index) {
    FT_Face face = nullptr;
    if (FT_New_Face(lib, file, index, &face) != 0)
        return false;
    bool symbol = false, unicode = false;
    for (int i = 0; i < face->num_charmaps; ++i) {
        FT_Encoding e = face->charmaps[i]->encoding;
        if (e == FT_ENCODING_MS_SYMBOL)
            symbol = true;
        else if (e == FT_ENCODING_UNICODE)
            unicode = true;
    }
    FT_Done_Face(face);
    return symbol && !unicode;
}
} // namespace

namespace {
std::vector<CString> EnumFamilies(FcConfig* config) {
    std::vector<CString> out;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, FC_FONTFORMAT, nullptr);
    FcFontSet* set = FcFontList(config, pattern, objects);
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    std::set<std::string> seen, symbolFamilies;
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* font = set->fonts[i];
        FcChar8* family = nullptr;
        FcChar8* format = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch)
            continue;
        // TrueType-class outlines only: TrueType and OpenType (CFF) files,
        // not Type 1 or other PostScript fonts.
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch)
            continue;
        std::string fmt = reinterpret_cast<const char*>(format);
        if (fmt != "TrueType" && fmt != "CFF")
            continue;
        std::string name = reinterpret_cast<const char*>(family);
        if (seen.count(name) || symbolFamilies.count(name))
            continue;
        FcPatternGetString(font, FC_FILE, 0, &file);
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        if (lib && file && IsSymbolEncoded(lib, reinterpret_cast<const char*>(file), index)) {
            symbolFamilies.insert(name);
            continue;
        }
        seen.insert(name);
        out.push_back(CString::FromUtf8(name));
    }
    if (lib)
        FT_Done_FreeType(lib);
    if (set)
        FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return out;
}
} // namespace

std::vector<CString> LvxEnumOutlineFontFamilies() {
    if (!FcInit())
        return {};
    return EnumFamilies(nullptr);
}

std::vector<CString> LvxEnumOutlineFontFamiliesIn(const char* folder) {
    FcConfig* config = FcConfigCreate();
    std::vector<CString> out;
    // The user's usual cache folder, so that fontconfig has somewhere to keep
    // what it learns about these files.
    if (config)
        FcConfigParseAndLoadFromMemory(
            config,
            reinterpret_cast<const FcChar8*>(
                "<fontconfig><cachedir prefix=\"xdg\">fontconfig</cachedir></fontconfig>"),
            FcFalse);
    if (config && FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder)))
        out = EnumFamilies(config);
    if (config)
        FcConfigDestroy(config);
    return out;
}

HMODULE GetModuleHandleW(const char16_t* name) {
    if (!name)
        return nullptr;
    return reinterpret_cast<HMODULE>(dlopen(CString(name).ToFileName().c_str(), RTLD_LAZY | RTLD_NOLOAD));
}

HMODULE LoadLibraryW(const char16_t* name) {
    if (!name)
        return nullptr;
    return reinterpret_cast<HMODULE>(dlopen(CString(name).ToFileName().c_str(), RTLD_LAZY | RTLD_LOCAL));
}

void* GetProcAddress(HMODULE module, const char* name) {
    return module ? dlsym(module, name) : nullptr;
}

BOOL FreeLibrary(HMODULE module) {
    return module && dlclose(module) == 0;
}
