// Publishing of media and runtime files (placeholder).
#include "extension/BrixelExtension.h"

CString CBrixelExtension::GetPublishRoot(const char16_t* folder) {
    return m_rootFolder.IsEmpty() ? CString(folder) : m_rootFolder;
}
CString CBrixelExtension::GetSharedFolder() { return m_sharedFolder; }
CString CBrixelExtension::GetPublishSubFolder(const char16_t*) { return CString(); }
CString CBrixelExtension::PrepareImagesFolder(const char16_t*, const char16_t*) { return CString(); }
int CBrixelExtension::CopyFiles(const char16_t*, const char16_t*) { return 1; }
