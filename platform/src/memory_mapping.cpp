// Page-file-backed file mappings over POSIX shared memory.
//
// The shared-memory object starts with one header page that counts the open
// handles and views of all processes; the data follows it. The last one to
// go removes the name. The count is changed under flock on the object, and
// a header marked dead sends a late opener back to create a new object.
#include <winbase.h>
#include <winplat/handles.h>

#include "kernel_text.h"
#include "module_internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

using namespace winplat::module;

namespace {

// Implements named and unnamed file mappings and the views into them. The create and open calls
// check their arguments and go through OpenMapping, which turns the name into a shared memory
// name, opens a FileMapping and puts it behind a handle. MapViewOfFile maps the data after the
// header page, counts the view as a further user and records it by address in Views;
// UnmapViewOfFile undoes this. g_viewsLock guards that table within the process, while flock
// guards the header between processes.
constexpr uint32_t kMagic = 0x70616D66;  // "fmap"

// Shared by the processes that open the object, so its layout must be the same in each of them. A
// fresh object reads as zeros, so a magic of 0 means its creator has not filled the header in yet.
struct Header {
    uint32_t magic;
    uint32_t dead;
    int64_t users;  // handles and views, in every process
    uint64_t size;
};

class FileMapping : public winplat::KernelObject {
public:
    ~FileMapping() override { Release(); }

    // Creates the object, or opens it when `create` is false or the name is
    // taken. Returns an errno value; `existed` tells which happened.
    int Open(const std::string& shmName, bool create, uint64_t size, bool& existed);
    // A second user of the same object (a view).
    void AddUser() { Change(+1); }
    void DropUser() { Change(-1); }

    // Stays open for the object's lifetime: new views are mapped through it and each change of the
    // count locks it.
    int fd = -1;
    uint64_t size = 0;
    bool writable = true;

private:
    void Change(int delta);
    void Release();
    bool MapHeader();

    // Set only once a named open succeeds. While empty, Change removes no name.
    std::string shmName_;
    Header* header_ = nullptr;
};

bool FileMapping::MapHeader()
{
    // Writable even for a read-only mapping, because the user count in the header must still
    // change.
    void* p = mmap(nullptr, PageSize(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED) return false;
    header_ = static_cast<Header*>(p);
    return true;
}

int FileMapping::Open(const std::string& shmName, bool create, uint64_t wantedSize, bool& existed)
{
    const size_t page = PageSize();
    existed = false;
    if (shmName.empty()) {
        // An unnamed mapping cannot be found by another opener, so its header is written without a
        // lock or a retry. After a failure here the destructor closes the descriptor.
        fd = memfd_create("winplat-file-mapping", MFD_CLOEXEC);
        if (fd < 0 || ftruncate(fd, off_t(page + wantedSize)) != 0 || !MapHeader()) return errno ? errno : ENOMEM;
        *header_ = Header{kMagic, 0, 1, wantedSize};
        size = wantedSize;
        return 0;
    }
    // Each pass tries to create, then to open, as the name may appear or vanish between the two.
    // With 500 microsecond pauses the passes add up to at least a second before EAGAIN.
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (create) {
            // O_EXCL lets just one process create the object and write its header; the others get
            // EEXIST and go on to open it.
            fd = shm_open(shmName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) {
                flock(fd, LOCK_EX);
                if (ftruncate(fd, off_t(page + wantedSize)) != 0 || !MapHeader()) {
                    // Saved first, since the clean-up calls below may change errno.
                    const int error = errno;
                    shm_unlink(shmName.c_str());
                    close(fd);
                    fd = -1;
                    return error;
                }
                *header_ = Header{kMagic, 0, 1, wantedSize};
                flock(fd, LOCK_UN);
                size = wantedSize;
                shmName_ = shmName;
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        fd = shm_open(shmName.c_str(), O_RDWR | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == ENOENT && create) continue;  // removed meanwhile: create it
            return errno;
        }
        flock(fd, LOCK_EX);
        struct stat st {};
        // An opener can take the lock before the creator does and find the object still empty. The
        // size is checked before the header is read, because touching a page beyond the end of the
        // object raises SIGBUS.
        const bool ready = fstat(fd, &st) == 0 && size_t(st.st_size) >= page && MapHeader();
        if (ready && header_->magic == kMagic && !header_->dead) {
            // Counted under the same lock that was held for the dead check, so the last user
            // cannot retire the object in between.
            ++header_->users;
            // The creator's size wins: asking for 4096 bytes of an existing 65536-byte mapping
            // gives 65536.
            size = header_->size;
            flock(fd, LOCK_UN);
            shmName_ = shmName;
            existed = true;
            return 0;
        }
        const bool dead = ready && header_->magic == kMagic && header_->dead;
        flock(fd, LOCK_UN);
        if (header_) munmap(header_, page);
        header_ = nullptr;
        close(fd);
        fd = -1;
        if (dead && !create) return ENOENT;
        // Dead (its last user is leaving) or not yet set up by its creator.
        std::this_thread::sleep_for(std::chrono::microseconds(dead ? 0 : 500));
    }
    return EAGAIN;
}

void FileMapping::Change(int delta)
{
    if (!header_) return;
    flock(fd, LOCK_EX);
    header_->users += delta;
    if (header_->users <= 0 && !shmName_.empty()) {
        // The mark and the removal of the name happen under one lock. A process that opened the
        // old object and is waiting for the lock then sees the mark, and does not join an object
        // that no longer has a name.
        header_->dead = 1;
        shm_unlink(shmName_.c_str());
    }
    flock(fd, LOCK_UN);
}

void FileMapping::Release()
{
    if (fd < 0) return;
    // Needs both the mapped header and the descriptor, so it comes before they are given up.
    DropUser();
    if (header_) munmap(header_, PageSize());
    close(fd);
    fd = -1;
}

// Windows object names are case-sensitive and may hold any character; shared
// memory names may not hold "/".
std::string SharedMemoryName(LPCWSTR name)
{
    const std::string utf8 = winplat::text::Utf16ToUtf8(name);
    std::string out = "/winplat.filemap.";
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : utf8) {
        // Escaping "%" as well keeps names apart: "a/b" becomes "a%2Fb", while a literal "a%2Fb"
        // becomes "a%252Fb".
        if (c == '/' || c == '%') {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    // Escaping can triple the length: 70 slashes become 210 characters, 227 with the prefix, and
    // take this branch. The digest covers the whole name, so processes using the same name reach
    // the same object.
    if (out.size() > 200) {  // NAME_MAX: keep a stable digest instead
        uint64_t h = 1469598103934665603ull;
        for (unsigned char c : utf8) h = (h ^ c) * 1099511628211ull;
        char digest[40];
        std::snprintf(digest, sizeof digest, "/winplat.filemap.#%016llx", static_cast<unsigned long long>(h));
        out = digest;
    }
    return out;
}

DWORD ErrorFromErrno(int e)
{
    switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case ENOMEM:
    case ENOSPC:
    case EFBIG: return ERROR_NOT_ENOUGH_MEMORY;
    case ENAMETOOLONG:
    case EINVAL: return ERROR_INVALID_PARAMETER;
    // Also takes EAGAIN, which Open returns when its attempts run out.
    default: return ERROR_INVALID_FUNCTION;
    }
}

struct View {
    size_t length;
    std::shared_ptr<FileMapping> mapping;  // a view keeps its mapping alive
};
std::mutex g_viewsLock;
std::map<uintptr_t, View>& Views()
{
    // Allocated once and never destroyed, so views can still be unmapped while static objects are
    // being torn down.
    static auto* views = new std::map<uintptr_t, View>;
    return *views;
}

HANDLE OpenMapping(LPCWSTR name, bool create, uint64_t size, bool writable)
{
    auto mapping = std::make_shared<FileMapping>();
    mapping->writable = writable;
    bool existed = false;
    const int error = mapping->Open(name ? SharedMemoryName(name) : std::string(), create, size, existed);
    if (error) {
        SetLastError(ErrorFromErrno(error));
        return nullptr;
    }
    HANDLE handle = winplat::InsertHandle(std::move(mapping));
    // Set on success too, because the handle alone does not tell a creator that the name was
    // taken. It comes after InsertHandle so that nothing done there can replace it.
    SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

}  // namespace

HANDLE WINAPI CreateFileMappingW(HANDLE hFile, LPSECURITY_ATTRIBUTES, DWORD flProtect, DWORD dwMaximumSizeHigh,
                                 DWORD dwMaximumSizeLow, LPCWSTR lpName)
{
    if (hFile != INVALID_HANDLE_VALUE) {  // no file handles in this stand-in
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const DWORD protection = flProtect & ~DWORD(SEC_COMMIT);
    const uint64_t size = (uint64_t(dwMaximumSizeHigh) << 32) | dwMaximumSizeLow;
    if ((protection != PAGE_READWRITE && protection != PAGE_READONLY) || size == 0 || (lpName && !*lpName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenMapping(lpName, true, size, protection == PAGE_READWRITE);
}

HANDLE WINAPI CreateFileMappingA(HANDLE hFile, LPSECURITY_ATTRIBUTES attributes, DWORD flProtect,
                                 DWORD dwMaximumSizeHigh, DWORD dwMaximumSizeLow, LPCSTR lpName)
{
    // A null name must stay null, meaning unnamed; passed on as an empty string it would be
    // refused.
    const std::u16string name = lpName ? ToUtf16(lpName) : std::u16string();
    return CreateFileMappingW(hFile, attributes, flProtect, dwMaximumSizeHigh, dwMaximumSizeLow,
                              lpName ? name.c_str() : nullptr);
}

HANDLE WINAPI OpenFileMappingW(DWORD dwDesiredAccess, BOOL, LPCWSTR lpName)
{
    if (!lpName || !*lpName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return OpenMapping(lpName, false, 0, (dwDesiredAccess & FILE_MAP_WRITE) != 0);
}

HANDLE WINAPI OpenFileMappingA(DWORD dwDesiredAccess, BOOL bInheritHandle, LPCSTR lpName)
{
    const std::u16string name = lpName ? ToUtf16(lpName) : std::u16string();
    return OpenFileMappingW(dwDesiredAccess, bInheritHandle, lpName ? name.c_str() : nullptr);
}

LPVOID WINAPI MapViewOfFile(HANDLE hFileMappingObject, DWORD dwDesiredAccess, DWORD dwFileOffsetHigh,
                            DWORD dwFileOffsetLow, SIZE_T dwNumberOfBytesToMap)
{
    auto mapping = winplat::ReferenceHandleAs<FileMapping>(hFileMappingObject);
    if (!mapping) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const uint64_t offset = (uint64_t(dwFileOffsetHigh) << 32) | dwFileOffsetLow;
    if (offset % PageSize()) {
        SetLastError(ERROR_MAPPED_ALIGNMENT);
        return nullptr;
    }
    // Compared by subtraction so that a huge length cannot overflow a sum. With a size of 10000
    // and an offset of 4096, 5904 bytes remain: a request for 6000 fails and a request for 0 maps
    // 5904.
    if (offset >= mapping->size || dwNumberOfBytesToMap > mapping->size - offset) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const size_t length = dwNumberOfBytesToMap ? dwNumberOfBytesToMap : size_t(mapping->size - offset);
    // Write access wins when both bits are given. A copy view is private, so it may be written
    // even on a read-only mapping without changing the shared data.
    const bool copy = (dwDesiredAccess & FILE_MAP_COPY) && !(dwDesiredAccess & FILE_MAP_WRITE);
    const bool write = (dwDesiredAccess & FILE_MAP_WRITE) != 0;
    if (write && !mapping->writable) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    const int protection = write || copy ? PROT_READ | PROT_WRITE : PROT_READ;
    void* p = mmap(nullptr, length, protection, copy ? MAP_PRIVATE : MAP_SHARED, mapping->fd,
                   off_t(PageSize() + offset));
    if (p == MAP_FAILED) {
        SetLastError(ErrorFromErrno(errno));
        return nullptr;
    }
    // Counted only after mmap succeeded, so the failure paths have nothing to undo.
    mapping->AddUser();
    std::lock_guard<std::mutex> lock(g_viewsLock);
    Views()[reinterpret_cast<uintptr_t>(p)] = View{length, std::move(mapping)};
    return p;
}

BOOL WINAPI UnmapViewOfFile(LPCVOID lpBaseAddress)
{
    View view;
    {
        std::lock_guard<std::mutex> lock(g_viewsLock);
        auto it = Views().find(reinterpret_cast<uintptr_t>(lpBaseAddress));
        if (it == Views().end()) {
            SetLastError(ERROR_INVALID_ADDRESS);
            return FALSE;
        }
        // Taken out of the table so that the unmapping and the file lock run without g_viewsLock.
        // If the handle is already closed, this is the last reference: with one view the count
        // goes from 2 to 1 in DropUser, then to 0 when the view is destroyed and the mapping is
        // released.
        view = std::move(it->second);
        Views().erase(it);
    }
    munmap(const_cast<void*>(lpBaseAddress), view.length);
    view.mapping->DropUser();
    return TRUE;
}
