// Exception messages and throw helpers.
#include "platform/core/exceptions.h"
#include <cstring>

// Builds the message texts of the exception classes and throws them for the rest of the platform
// code. Both GetErrorMessage and what() take their text from the virtual GetMessage, so a new
// exception class has to supply just that one. The throw helpers create the objects by value, to
// be caught by reference.
BOOL CException::GetErrorMessage(char16_t* buffer, UINT max, UINT* helpContext) const {
    if (helpContext)
        *helpContext = 0;
    if (!buffer || max == 0)
        return FALSE;
    CString m = GetMessage();
    // One place is kept for the terminator: with max 5, a ten-character message is cut to four.
    UINT n = std::min<UINT>(UINT(m.GetLength()), max - 1);
    std::memcpy(buffer, m.GetString(), n * sizeof(char16_t));
    buffer[n] = 0;
    return TRUE;
}

const char* CException::what() const noexcept {
    try {
        // Kept in the object so that the returned pointer outlives this call; the next what()
        // overwrites it. Building the text may throw, and letting that escape a noexcept function
        // would end the program.
        m_what = GetMessage().ToUtf8();
    } catch (...) {
        return "exception";
    }
    return m_what.c_str();
}

CString CArchiveException::GetMessage() const {
    switch (m_cause) {
    case endOfFile:
        return u"Unexpected end of the archive.";
    case badIndex:
    case badSchema:
    case badClass:
        return u"The archive holds malformed data.";
    case readOnly:
        return u"The archive is open for loading only.";
    case writeOnly:
        return u"The archive is open for storing only.";
    default:
        return u"Archive error.";
    }
}

CString CFileException::GetMessage() const {
    CString m;
    switch (m_cause) {
    case fileNotFound:
        m = u"File not found";
        break;
    case badPath:
        m = u"Bad path";
        break;
    case accessDenied:
        m = u"Access denied";
        break;
    case diskFull:
        m = u"Disk full";
        break;
    case endOfFile:
        m = u"Unexpected end of file";
        break;
    default:
        m = u"File error";
        break;
    }
    // Gives texts such as "File not found: a.txt"; without a name the cause stands alone.
    if (!m_strFileName.IsEmpty())
        m += CString(u": ") + m_strFileName;
    return m;
}

void AfxThrowArchiveException(int cause, unsigned long long offset) {
    throw CArchiveException(cause, offset);
}
void AfxThrowFileException(int cause, int osError, const char16_t* fileName) {
    throw CFileException(cause, osError, CString(fileName));
}
void AfxThrowInvalidArgException() {
    throw CInvalidArgException();
}
void AfxThrowMemoryException() {
    throw CMemoryException();
}
