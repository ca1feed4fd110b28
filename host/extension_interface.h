// The host's own declaration of the element interface: 41 operations in the
// order the host calls them through the object's table. It is deliberately not
// the module's class header; a module built in another order fails the host's
// tests instead of silently calling the wrong operation.
#pragma once
#include "platform/core/afx.h"

// Lets the host drive an element built in a separate module purely through virtual calls. A call
// is resolved by position in the table, so adding, removing or reordering a declaration shifts
// every later one, and the compiler cannot notice a mismatch with the module. The trailing numbers
// count operations; because the destructor fills two slots, operation N sits at table index N + 1.
// Strings are returned as CString by value, so both sides must also agree on that type's layout.
class IBrixelElement {
  public:
    // Slot 0 is the deleting destructor (two slots on this ABI); objects are
    // released only through DeleteExtensionObject.
    virtual ~IBrixelElement() = default;
    // clang-format off
    virtual int GetVersion() = 0;                                            // 1
    // The rectangle may be inverted or offset, because render passes on what the user typed. It is
    // const, and render relies on that when it uses one rectangle for two calls.
    virtual void Draw(HDC dc, const RECT* rect) = 0;                         // 2
    // Gives no result, so the caller finds out whether anything changed by comparing the stored
    // record before and after. The host passes a null parent.
    virtual void Properties(HWND parent) = 0;                                // 3
    // The text can hold the $ID$ placeholder, which the printing commands replace afterwards.
    virtual CString GetHtml(const char16_t* unused) = 0;                     // 4
    virtual CString GetHeaderHtml() = 0;                                     // 5
    virtual int CopyFiles(const char16_t* folder, const char16_t* unused) = 0; // 6
    virtual void Move(const RECT* rect) = 0;                                 // 7
    // One operation for both directions in the MFC manner, where the archive itself knows whether
    // it is storing or loading. Items must therefore be read in the order they were written.
    virtual void Serialize(CArchive& ar) = 0;                                // 8
    virtual int UseDIV() = 0;                                                // 9
    // Answers through its two references; NewPlayer derives a player's bounds from them.
    virtual void GetMinimumSize(int& width, int& height) = 0;                // 10
    virtual CString GetBeginOfBodyHTML() = 0;                                // 11
    virtual CString GetBkColor() = 0;                                        // 12
    virtual CString GetBkImage() = 0;                                        // 13
    virtual void IncludeFonts(CStringArray& fonts) = 0;                      // 14
    virtual void IncludeResource(CStringArray& resources) = 0;               // 15
    // Takes a number only, so the host keeps the full textual identifier itself.
    virtual void SetID(int id) = 0;                                          // 16
    virtual int GetURLCount() = 0;                                           // 17
    virtual int IncludePngFix() = 0;                                         // 18
    virtual CString GetEndOfBodyHTML() = 0;                                  // 19
    virtual void SetSiteStructure(const char16_t* structure) = 0;            // 20
    virtual CString GetFontLibrary() = 0;                                    // 21
    virtual int GetAssetCount() = 0;                                         // 22
    // The host asks for indexes from 0 up to GetAssetCount() - 1.
    virtual CString GetAssetFileName(int index) = 0;                         // 23
    virtual void SetAssetFileName(int index, const char16_t* name) = 0;      // 24
    virtual CString GetDocumentReadyScript() = 0;                            // 25
    virtual void SetStyleSheet(const char16_t* styleSheet) = 0;              // 26
    virtual CString GetTheme() = 0;                                          // 27
    // The array is passed by non-const reference, so the call is able to change the caller's copy.
    virtual void SetPublishFolders(CStringArray& folders) = 0;               // 28
    virtual void SetURL(int index, const char16_t* url) = 0;                 // 29
    virtual void SetRootFolder(const char16_t* folder) = 0;                  // 30
    virtual void SetSharedFolder(const char16_t* folder) = 0;                // 31
    virtual CString GetStartofPageHTML() = 0;                                // 32
    virtual CString GetURL(int index) = 0;                                   // 33
    virtual CString GetCSS() = 0;                                            // 34
    virtual void SetUniqueName(const char16_t* name) = 0;                    // 35
    virtual int GetDisplayMode() = 0;                                        // 36
    virtual void LoadBreakpointData(int breakpoint, int unused) = 0;         // 37
    // Only the third parameter has a telling name; bpcss puts the breakpoint there and 0 in the
    // rest.
    virtual CString GetBreakPointCSS(int a, int b, int breakpoint, int d) = 0; // 38
    virtual void SetFontLibraryFolder(const char16_t* library, const char16_t* fontAwesome) = 0; // 39
    virtual CString GetUniqueName() = 0;                                     // 40
    // clang-format on
};
