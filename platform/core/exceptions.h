// The platform's exception classes: the few failures the module reports reach
// the host as these.
#pragma once
#include "platform/core/string.h"
#include <exception>

// Defines a family of exceptions rooted in std::exception, so that handlers for either base catch
// them. The archive and file classes carry a numeric cause, from which GetMessage picks the text,
// plus details of where it failed. Callers normally raise them through the throw helpers declared
// at the end.
class CException : public std::exception {
  public:
    virtual ~CException() = default;
    // Copies the message into the buffer (at most max - 1 characters).
    virtual BOOL GetErrorMessage(char16_t* buffer, UINT max, UINT* helpContext = nullptr) const;
    virtual CString GetMessage() const = 0;
    const char* what() const noexcept override;
    // Does nothing, since the helpers throw by value and the runtime frees the object.
    void Delete() {}

  private:
    // Mutable because the const what() stores its UTF-8 text here.
    mutable std::string m_what;
};

class CArchiveException : public CException {
  public:
    // The values follow from the order, so a name inserted in the middle renumbers those after it.
    enum Cause { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };
    explicit CArchiveException(int cause = none, unsigned long long offset = 0)
        : m_cause(cause), m_offset(offset) {}
    CString GetMessage() const override;
    int m_cause;
    // Where in the stream the failure was noticed, for the host's message.
    unsigned long long m_offset;
};

class CFileException : public CException {
  public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };
    CFileException(int cause = none, int osError = 0, CString fileName = CString())
        : m_cause(cause), m_lOsError(osError), m_strFileName(std::move(fileName)) {}
    CString GetMessage() const override;
    int m_cause;
    // The errno value for failures of system calls, or 0 when the thrower had none, as with a bad
    // seek in CMemFile.
    int m_lOsError;
    CString m_strFileName;
};

class CInvalidArgException : public CException {
  public:
    CString GetMessage() const override { return u"Invalid argument."; }
};

class CMemoryException : public CException {
  public:
    CString GetMessage() const override { return u"Out of memory."; }
};

// Being noreturn, the helper can end a branch of a function that must return a value. The offset
// stays 0 when the caller gives none, as the containers do.
[[noreturn]] void AfxThrowArchiveException(int cause, unsigned long long offset = 0);
[[noreturn]] void AfxThrowFileException(int cause, int osError = 0, const char16_t* fileName = nullptr);
[[noreturn]] void AfxThrowInvalidArgException();
[[noreturn]] void AfxThrowMemoryException();
