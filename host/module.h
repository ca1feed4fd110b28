// Loads the element module with dlopen and resolves its five functions.
#pragma once
#include "host/extension_interface.h"
#include <memory>
#include <stdexcept>
#include <string>

struct HostError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// Long work (a publish, reading many files) stopped because the user asked:
// nothing of it was kept.
struct WorkCancelled : HostError {
    WorkCancelled() : HostError("cancelled") {}
};

class ElementModule {
  public:
    // Throws HostError with a readable message when the file is missing or is
    // not a Lumivox module.
    explicit ElementModule(const std::string& path);
    ~ElementModule();
    ElementModule(const ElementModule&) = delete;
    ElementModule& operator=(const ElementModule&) = delete;

    const std::string& Path() const { return m_path; }
    // The user manual beside the module, named by the rule the property
    // sheet's Help follows: ".brx64", then ".brx", then ".ubrx" become ".pdf".
    std::string ManualPath() const;
    HBITMAP GetToolbarBitmap() const { return m_toolbarBitmap(); }
    std::u16string GetToolbarText() const;
    std::u16string GetDescription() const;

    struct Deleter {
        const ElementModule* module;
        void operator()(IBrixelElement* e) const { module->m_delete(e); }
    };
    using Element = std::unique_ptr<IBrixelElement, Deleter>;
    Element Create() const;

    // Where the module is looked for: the explicit path, LUMIVOX_MODULE, next
    // to this program, then the installed plug-in folder.
    static std::string Locate(const std::string& explicitPath);

    // Raw entry points, for tests that check their exact contract.
    int (*m_toolbarText)(char16_t*, unsigned) = nullptr;
    int (*m_description)(char16_t*, unsigned) = nullptr;
    HBITMAP (*m_toolbarBitmap)() = nullptr;
    IBrixelElement* (*m_create)() = nullptr;
    void (*m_delete)(IBrixelElement*) = nullptr;

  private:
    std::string m_path;
    void* m_handle = nullptr;
};
