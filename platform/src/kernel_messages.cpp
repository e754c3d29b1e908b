// FormatMessage over the system message table, and the local heap.
#include "kernel_text.h"

#include <errhandlingapi.h>
#include <stringapiset.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// One table row. The text is a string literal without a line end, which Compose adds, and it may
// contain %1-style inserts.
struct Message {
    DWORD id;
    const char16_t* text;
};

// Win32 error codes, looked up for themselves and for their FACILITY_WIN32
// HRESULTs (E_INVALIDARG reads "The parameter is incorrect.").
const Message kWin32Messages[] = {
    {0, u"The operation completed successfully."},
    {1, u"Incorrect function."},
    {2, u"The system cannot find the file specified."},
    {3, u"The system cannot find the path specified."},
    {4, u"The system cannot open the file."},
    {5, u"Access is denied."},
    {6, u"The handle is invalid."},
    {8, u"Not enough memory resources are available to process this command."},
    {11, u"An attempt was made to load a program with an incorrect format."},
    {12, u"The access code is invalid."},
    {13, u"The data is invalid."},
    {14, u"Not enough memory resources are available to complete this operation."},
    {15, u"The system cannot find the drive specified."},
    {18, u"There are no more files."},
    {32, u"The process cannot access the file because it is being used by another process."},
    {50, u"The request is not supported."},
    {80, u"The file exists."},
    {87, u"The parameter is incorrect."},
    {120, u"This function is not supported on this system."},
    {122, u"The data area passed to a system call is too small."},
    {123, u"The filename, directory name, or volume label syntax is incorrect."},
    {126, u"The specified module could not be found."},
    {127, u"The specified procedure could not be found."},
    {170, u"The requested resource is in use."},
    {183, u"Cannot create a file when that file already exists."},
    {203, u"The system could not find the environment option that was entered."},
    {206, u"The filename or extension is too long."},
    {234, u"More data is available."},
    {258, u"The wait operation timed out."},
    {259, u"No more data is available."},
    {288, u"Attempt to release mutex not owned by caller."},
    {317, u"The system cannot find message text for message number 0x%1 in the message file for %2."},
    {487, u"Attempt to access invalid address."},
    {998, u"Invalid access to memory location."},
    {1004, u"Invalid flags."},
    {1113, u"No mapping for the Unicode character exists in the target multi-byte code page."},
    {1168, u"Element not found."},
    {1400, u"Invalid window handle."},
    {1404, u"Invalid hook handle."},
    {1444, u"Invalid thread identifier."},
    {1460, u"This operation returned because the timeout period expired."},
    {1812, u"The specified image file did not contain a resource section."},
    {1813, u"The specified resource type cannot be found in the image file."},
    {1814, u"The specified resource name cannot be found in the image file."},
    {1815, u"The specified resource language ID cannot be found in the image file."},
    {1816, u"Not enough quota is available to process this command."},
};

// HRESULTs of the other facilities.
const Message kHresultMessages[] = {
    {0x8000FFFF, u"Catastrophic failure"},
    {0x80004001, u"Not implemented"},
    {0x80004002, u"No such interface supported"},
    {0x80004003, u"Invalid pointer"},
    {0x80004004, u"Operation aborted"},
    {0x80004005, u"Unspecified error"},
    {0x8000000A, u"The data necessary to complete this operation is not yet available."},
    {0x8000000B, u"The operation attempted to access data outside the valid range"},
    {0x800401F0, u"CoInitialize has not been called."},
    {0x800401F1, u"CoInitialize has already been called."},
    {0x800401F3, u"Invalid class string"},
    {0x800401FD, u"Object is not connected to server"},
    {0x80010001, u"Call was rejected by callee."},
    {0x80010106, u"Cannot change thread mode after it is set."},
    {0x80010108, u"The object invoked has disconnected from its clients."},
    {0x8001010E, u"The application called an interface that was marshalled for a different thread."},
    {0x80040110, u"Class does not support aggregation (or class object is remote)"},
    {0x80040111, u"ClassFactory cannot supply requested class"},
    {0x80040154, u"Class not registered"},
    {0x80020001, u"Unknown interface."},
    {0x80020003, u"Member not found."},
    {0x80020004, u"Parameter not found."},
    {0x80020005, u"Type mismatch."},
    {0x80020006, u"Unknown name."},
    {0x80020007, u"No named arguments."},
    {0x80020008, u"Bad variable type."},
    {0x80020009, u"Exception occurred."},
    {0x8002000A, u"Out of present range."},
    {0x8002000B, u"Invalid index."},
    {0x8002000C, u"Unknown language."},
    {0x8002000D, u"Memory is locked."},
    {0x8002000E, u"Invalid number of parameters."},
    {0x8002000F, u"Parameter not optional."},
    {0x80020010, u"Invalid callee."},
    {0x80020011, u"Does not support a collection."},
    {0x80020012, u"Division by zero."},
    {0x80020013, u"Buffer too small"},
    {0x80028016, u"Buffer too small."},
    {0x80028017, u"Field name not defined in the record."},
    {0x80028018, u"Old format or invalid type library."},
    {0x80028019, u"Old format or invalid type library."},
    {0x8002801C, u"Error accessing the OLE registry."},
    {0x8002801D, u"Library not registered."},
    {0x80028027, u"Bound to unknown type."},
    {0x80028028, u"Qualified name disallowed."},
    {0x80028029, u"Invalid forward reference, or reference to uncompiled type."},
    {0x8002802A, u"Type mismatch."},
    {0x8002802B, u"Element not found."},
    {0x8002802C, u"Ambiguous name."},
    {0x8002802D, u"Name already exists in the library."},
    {0x8002802E, u"Unknown LCID."},
    {0x8002802F, u"Function not defined in specified DLL."},
    {0x800288BD, u"Wrong module kind for the operation."},
    {0x800288C5, u"Size may not exceed 64K."},
    {0x800288C6, u"Duplicate ID in inheritance hierarchy."},
    {0x800288CF, u"Incorrect inheritance depth in standard OLE hmember."},
    {0x80028CA0, u"Type mismatch."},
    {0x80028CA1, u"Invalid number of arguments."},
    {0x80028CA2, u"I/O Error."},
    {0x80028CA3, u"Error creating unique tmp file."},
    {0x80029C4A, u"Error loading type library/DLL."},
    {0x80029C83, u"Inconsistent property functions."},
    {0x80029C84, u"Circular dependency between types/modules."},
    {0x80030001, u"Unable to perform requested operation."},
    {0x80030002, u"%1 could not be found."},
    {0x80030003, u"The path %1 could not be found."},
    {0x80030005, u"Access Denied."},
    {0x80030008, u"There is insufficient memory available to complete operation."},
    {0x80030009, u"Invalid pointer error."},
    {0x8003001E, u"A disk error occurred during a read operation."},
    {0x80030050, u"%1 already exists."},
};

// Searches from the front, so rows need no particular order, but if an id were listed twice the
// first row would win. The array's length is deduced from its type, so adding a row needs no other
// change. An unlisted id gives null, which Compose turns into an error.
template <size_t N>
const char16_t* Find(const Message (&table)[N], DWORD id)
{
    for (const auto& m : table) {
        if (m.id == id) return m.text;
    }
    return nullptr;
}

// Picks the table from the shape of the id: plain Win32 codes and their HRESULT form share one
// table, and everything else is looked up whole in the other. Keep Win32 texts in the first table
// only; a 0x8007xxxx row in the second would never be reached.
const char16_t* SystemMessage(DWORD id)
{
    if (id <= 0xFFFF) return Find(kWin32Messages, id);
    // The low word is the Win32 code: 0x80070057 ends in 0x57, which is 87, and finds "The
    // parameter is incorrect." An unlisted code ends here with null and isn't tried in the HRESULT
    // table.
    if ((id & 0xFFFF0000u) == 0x80070000u) return Find(kWin32Messages, id & 0xFFFF);
    return Find(kHresultMessages, id);
}

bool LanguageAvailable(DWORD lang)
{
    // Neutral, user/system default, or any English: the table is en-US.
    WORD primary = WORD(lang & 0x3FF);
    // The low ten bits are the primary language. 0x409 and 0x809 both give 9, English, and pass,
    // while 0x407 gives 7 and is refused.
    return lang == 0 || primary == LANG_NEUTRAL || primary == LANG_ENGLISH;
}

// The formatted message, or nothing with the last error set. Inserts are
// kept verbatim with FORMAT_MESSAGE_IGNORE_INSERTS; without it the escapes
// are expanded, and a message with inserts fails for want of arguments.
std::optional<std::u16string> Compose(DWORD flags, DWORD id, DWORD lang)
{
    // FORMAT_MESSAGE_FROM_STRING is refused even together with FORMAT_MESSAGE_FROM_SYSTEM, so a
    // caller's own template is never mistaken for a message id.
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_FROM_STRING)) {
        SetLastError(ERROR_NOT_SUPPORTED);  // only the system table exists here
        return std::nullopt;
    }
    const char16_t* text = SystemMessage(id);
    // An unknown id is reported before an unavailable language, so a caller that retries with
    // another language does so only for messages that exist.
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return std::nullopt;
    }
    if (!LanguageAvailable(lang)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return std::nullopt;
    }
    // The line end is added before the escapes are expanded, so it is part of the text that the
    // loop walks and %0 can suppress it. With FORMAT_MESSAGE_IGNORE_INSERTS it is always present,
    // and callers that want a bare sentence have to trim it.
    std::u16string raw = std::u16string(text) + u"\r\n";
    if (flags & FORMAT_MESSAGE_IGNORE_INSERTS) return raw;
    std::u16string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        // The second test ensures that a character follows the percent sign before the loop reads
        // it.
        if (raw[i] != u'%' || i + 1 == raw.size()) {
            out += raw[i];
            continue;
        }
        char16_t c = raw[++i];
        // %0 ends the message at once: whatever follows, including the line end added above, is
        // left out.
        if (c == u'0') break;
        if (c == u'n') out += u"\r\n";
        else if (c >= u'1' && c <= u'9') {
            // Nothing can be inserted here, so the whole message fails rather than appearing with
            // a gap. Code 317, whose text contains %1 and %2, can therefore be read only with
            // FORMAT_MESSAGE_IGNORE_INSERTS.
            SetLastError(ERROR_INVALID_PARAMETER);
            return std::nullopt;
        } else out += c;  // %% %. %! and the like stand for the character
    }
    return out;
}

// Hands the text over in one of two ways, into the caller's buffer or into a new block, and
// returns its length without the terminator. As every composed text that reaches it normally holds
// at least a line end, callers can take 0 as failure and ask for the last error.
template <class Char>
DWORD Deliver(DWORD flags, const std::basic_string<Char>& text, Char* buffer, DWORD size)
{
    // Needed in both modes, because with FORMAT_MESSAGE_ALLOCATE_BUFFER the address of the new
    // block is stored through this pointer.
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
        // In this mode size is a minimum, not a limit. "Access is denied." with its line end has
        // 19 units, so size 0 allocates 20 and size 64 allocates 64. The caller owns the block and
        // releases it with LocalFree.
        size_t units = std::max<size_t>(text.size() + 1, size);
        auto* block = static_cast<Char*>(LocalAlloc(LMEM_FIXED, units * sizeof(Char)));
        if (!block) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return 0;
        }
        // Copies the terminator as well, which c_str() guarantees. Units beyond it in a larger
        // block stay uninitialised, since LMEM_FIXED asks for no clearing.
        std::memcpy(block, text.c_str(), (text.size() + 1) * sizeof(Char));
        *reinterpret_cast<Char**>(buffer) = block;
        return DWORD(text.size());
    }
    // The text is delivered whole or not at all: the 19 units of the example above need size 20,
    // and with 19 the caller's buffer stays unchanged.
    if (text.size() + 1 > size) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text.c_str(), (text.size() + 1) * sizeof(Char));
    return DWORD(text.size());
}

}  // namespace

// The source and the argument list are unnamed because they have no influence: texts come from the
// built-in tables and inserts are not filled in. The last error is set by whichever step fails,
// composing or delivering.
DWORD WINAPI FormatMessageW(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPWSTR lpBuffer,
                            DWORD nSize, va_list*)
{
    auto text = Compose(dwFlags, dwMessageId, dwLanguageId);
    return text ? Deliver(dwFlags, *text, lpBuffer, nSize) : 0;
}

// Composes the same UTF-16 text and converts it before delivery, so nSize and the returned length
// count UTF-8 bytes. Converting first matters, because the byte count can differ from the number
// of UTF-16 units.
DWORD WINAPI FormatMessageA(DWORD dwFlags, LPCVOID, DWORD dwMessageId, DWORD dwLanguageId, LPSTR lpBuffer,
                            DWORD nSize, va_list*)
{
    auto text = Compose(dwFlags, dwMessageId, dwLanguageId);
    return text ? Deliver(dwFlags, winplat::text::Utf16ToUtf8(*text), lpBuffer, nSize) : 0;
}

// The handle is the plain address of the block, so it can be used as a pointer directly.
// LMEM_ZEROINIT is the only flag that changes anything here.
HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    // A request for 0 bytes is raised to 1, because malloc(0) may return null, which would look
    // like a failure.
    void* p = (uFlags & LMEM_ZEROINIT) ? std::calloc(1, uBytes ? uBytes : 1) : std::malloc(uBytes ? uBytes : 1);
    if (!p) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return p;
}

// Accepts null, for which free does nothing. The block must come from LocalAlloc, or from a
// message allocated by Deliver, as both use the C heap. The null result means success by Windows'
// convention.
HLOCAL WINAPI LocalFree(HLOCAL hMem)
{
    std::free(hMem);
    return nullptr;
}
