/*
** The tool's inputs and outputs (see files.h). The operating system's calls
** sit here and nowhere else in the tool: POSIX on Linux, the C runtime's wide
** calls and MoveFileExW on Windows.
*/
#include "files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#if defined(_WIN32)
#  include <io.h>
#  include <windows.h>
#else
#  include <unistd.h>
#endif

namespace footplate {

namespace fs = std::filesystem;

namespace {

/* Attempts at a name of the output's own before giving up: each is a fresh
   name, and one is taken only when nothing of that name exists. */
constexpr int OWN_NAME_ATTEMPTS = 100;
/* Bytes asked of the operating system with one read. */
constexpr size_t READ_BLOCK = 1 << 16;

std::string Reason(int error)
{
    return std::strerror(error);
}

unsigned long ProcessId()
{
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

std::string Mebibytes(std::uintmax_t bytes)
{
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MiB";
}

/* What is wrong with an input that is there but is no regular file; empty when it is one. */
std::string NotARegularFile(bool folder, bool regular)
{
    if (folder)
        return "is a folder, not a file";
    if (!regular)
        return "is not a regular file (a device, a pipe or a socket)";
    return "";
}

std::string TooLarge(const std::string& size, std::uintmax_t longest, std::string_view kind)
{
    return "is " + size + ", far larger than any " + std::string(kind) + " (at most " + Mebibytes(longest) +
           " are read)";
}

/* The folder a path lies in, "." for a bare name. */
fs::path FolderOf(const fs::path& p)
{
    return p.has_parent_path() ? p.parent_path() : fs::path(".");
}

} // namespace

fs::path PathOf(std::string_view utf8)
{
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

void UseBinaryOutput()
{
#if defined(_WIN32)
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

bool ReadInputFile(const fs::path& path, std::string& bytes, std::string& reason, std::uintmax_t longest,
                   std::string_view kind)
{
    auto fail = [&](const std::string& what) {
        reason = what;
        return false;
    };
    bytes.clear();
#if defined(_WIN32)
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec)
        return fail("cannot be read: " + ec.message());
    if (std::string wrong = NotARegularFile(fs::is_directory(status), fs::is_regular_file(status)); !wrong.empty())
        return fail(wrong);
    const int fd = _wopen(path.c_str(), _O_RDONLY | _O_BINARY);
    if (fd < 0)
        return fail("cannot be read: " + Reason(errno));
    struct _stat64 st {};
    const bool statted = _fstat64(fd, &st) == 0;
#else
    /* Not blocking: opening a pipe with no writer would wait for ever. */
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return fail("cannot be read: " + Reason(errno));
    struct stat st {};
    const bool statted = fstat(fd, &st) == 0;
#endif
    auto close = [&] {
#if defined(_WIN32)
        _close(fd);
#else
        ::close(fd);
#endif
    };
    if (!statted) {
        const int e = errno;
        close();
        return fail("cannot be read: " + Reason(e));
    }
#if !defined(_WIN32)
    if (std::string wrong = NotARegularFile(S_ISDIR(st.st_mode), S_ISREG(st.st_mode)); !wrong.empty()) {
        close();
        return fail(wrong);
    }
#endif
    const std::uintmax_t size = static_cast<std::uintmax_t>(st.st_size);
    if (size > longest) {
        close();
        return fail(TooLarge(Mebibytes(size), longest, kind));
    }
    /* The size is a hint: a file may grow while it is read, and some report none. */
    bytes.reserve(static_cast<size_t>(size));
    std::vector<char> block(READ_BLOCK);
    for (;;) {
#if defined(_WIN32)
        const int got = _read(fd, block.data(), static_cast<unsigned>(block.size()));
#else
        const ssize_t got = read(fd, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
#endif
        if (got < 0) {
            const int e = errno;
            close();
            bytes.clear();
            return fail("cannot be read: " + Reason(e));
        }
        if (got == 0)
            break;
        bytes.append(block.data(), static_cast<size_t>(got));
        if (bytes.size() > longest) {
            close();
            bytes.clear();
            return fail(TooLarge("more than " + Mebibytes(longest), longest, kind));
        }
    }
    close();
    return true;
}

bool SameFile(const fs::path& a, const fs::path& b)
{
    std::error_code ea, eb;
    const bool aThere = fs::exists(a, ea), bThere = fs::exists(b, eb);
    std::error_code ec;
    if (aThere && bThere)
        return fs::equivalent(a, b, ec);
    if (aThere != bThere)
        return false;
    return a.filename() == b.filename() && fs::equivalent(FolderOf(a), FolderOf(b), ec);
}

OutputFile::OutputFile(const fs::path& path, const std::string& name) : target_(path), name_(name)
{
    std::error_code ec;
    /* A link is followed: the file it names is the one replaced, and the link stays. */
    if (fs::is_symlink(fs::symlink_status(target_, ec))) {
        fs::path resolved = fs::canonical(target_, ec);
        if (!ec)
            target_ = resolved;
    }
    const fs::file_status status = fs::status(target_, ec);
    if (fs::is_directory(status))
        Fail("is a folder, not a file");
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        /* A device or a pipe takes the bytes as they come; it is not a file to replace. */
#if defined(_WIN32)
        file_ = _wfopen(target_.c_str(), L"wb");
#else
        file_ = std::fopen(target_.c_str(), "wb");
#endif
        if (file_ == nullptr)
            Fail("cannot be written: " + Reason(errno));
        return;
    }

    static std::atomic<unsigned> serial{0};
    const fs::path folder = FolderOf(target_);
    int fd = -1;
    int lastError = 0;
    for (int attempt = 0; attempt < OWN_NAME_ATTEMPTS && fd < 0; ++attempt) {
        own_ = folder / PathOf("." + std::string(reinterpret_cast<const char*>(target_.filename().u8string().c_str())) +
                               ".footplate-" + std::to_string(ProcessId()) + "-" + std::to_string(serial++) + ".part");
#if defined(_WIN32)
        /* Shared for deletion, so that an abnormal exit can remove it while it is still open. */
        HANDLE handle = CreateFileW(own_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            errno = error == ERROR_FILE_EXISTS ? EEXIST : error == ERROR_ACCESS_DENIED ? EACCES
                    : error == ERROR_PATH_NOT_FOUND ? ENOENT : error == ERROR_DISK_FULL ? ENOSPC : EIO;
        } else if ((fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY)) < 0) {
            CloseHandle(handle);
        }
#else
        fd = open(own_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
#endif
        lastError = errno;
        if (fd < 0 && lastError != EEXIST)
            break;
    }
    if (fd < 0) {
        own_.clear();
        Fail("cannot be written: " + Reason(lastError));
    }
    mark_ = MarkForRemoval(own_);
#if defined(_WIN32)
    file_ = _fdopen(fd, "wb");
#else
    file_ = fdopen(fd, "wb");
#endif
    if (file_ == nullptr) {
        const int e = errno;
#if defined(_WIN32)
        _close(fd);
#else
        ::close(fd);
#endif
        Fail("cannot be written: " + Reason(e));
    }
    /* A file replaced keeps who may read it. */
    if (fs::is_regular_file(status))
        fs::permissions(own_, status.permissions(), ec);
}

OutputFile::~OutputFile()
{
    Discard();
}

void OutputFile::Discard()
{
    if (file_ != nullptr) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!own_.empty()) {
        std::error_code ec;
        fs::remove(own_, ec);
        own_.clear();
    }
    UnmarkForRemoval(mark_);
    mark_ = NO_MARK;
}

void OutputFile::Fail(const std::string& what)
{
    Discard();
    if (failure_.empty())
        failure_ = what;
    throw Error(name_, 0, what);
}

void OutputFile::Write(const char* data, size_t size)
{
    /* After a failure every later use says what failed first (a full disk), not that the file is closed. */
    if (file_ == nullptr)
        Fail(failure_.empty() ? "cannot be written: it is closed" : failure_);
    if (std::fwrite(data, 1, size, file_) != size)
        Fail("cannot be written: " + Reason(errno));
}

void OutputFile::Commit()
{
    if (file_ == nullptr)
        Fail(failure_.empty() ? "cannot be written: it is closed" : failure_);
    if (std::fflush(file_) != 0 || std::ferror(file_))
        Fail("cannot be written: " + Reason(errno));
#if !defined(_WIN32)
    /* On the disk before it takes the target's name, so a crash leaves the old file or the new one. */
    if (!own_.empty() && fsync(fileno(file_)) != 0)
        Fail("cannot be written: " + Reason(errno));
#endif
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0)
        Fail("cannot be written: " + Reason(errno));
    if (own_.empty())
        return;
#if defined(_WIN32)
    if (!MoveFileExW(own_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING))
        Fail("cannot be written: Windows error " + std::to_string(GetLastError()));
#else
    if (std::rename(own_.c_str(), target_.c_str()) != 0)
        Fail("cannot be written: " + Reason(errno));
#endif
    own_.clear();
    UnmarkForRemoval(mark_);
    mark_ = NO_MARK;
}

bool StandardOutputWritten(std::string& error)
{
    errno = 0;
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    const int e = errno;
    error = "footplate: error: standard output cannot be written" + (e != 0 ? ": " + Reason(e) : std::string());
    return false;
}

} // namespace footplate
