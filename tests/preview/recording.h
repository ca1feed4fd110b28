// Test helpers: draw onto a recording surface and read the calls back.
#pragma once
#include "platform/gdi/surfaces.h"
#include <ostream>
#include <string>
#include <vector>

// Lets gtest compare and print rectangles, ties a surface's lifetime to a test's scope, and turns
// UTF-16 text and face names into UTF-8 that failures can show.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

// Owns a surface for one test.
class TestDC {
  public:
    explicit TestDC(HDC dc) : m_dc(dc) {}
    ~TestDC() { LvxDeleteDC(m_dc); }
    // A copy would delete the same surface twice.
    TestDC(const TestDC&) = delete;
    TestDC& operator=(const TestDC&) = delete;
    operator HDC() const { return m_dc; }
    CDC* operator->() const { return CDC::FromHandle(m_dc); }
    CDC* dc() const { return CDC::FromHandle(m_dc); }
    // Refers to the surface's own list, so it must not outlive this object.
    const std::vector<LvxRecordedCall>& calls() const { return *LvxRecordedCalls(m_dc); }

  private:
    HDC m_dc;
};

inline std::string Utf8(const std::u16string& s) {
    return CString(s).ToUtf8();
}
inline std::string FaceOf(const LOGFONTW& f) {
    std::u16string face;
    // The bound also ends a name that fills the array without a terminator.
    for (int i = 0; i < LF_FACESIZE && f.lfFaceName[i]; ++i)
        face += f.lfFaceName[i];
    return Utf8(face);
}
