// The entry points the simulated drives take over from the C library. Everything that is not
// a placeholder, or a device name a drive answers to, passes straight through to the real
// function.

#include "Drives.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using fakedrive::Drive;
using fakedrive::Drives;

namespace {

constexpr unsigned kCdromMajor = 11; // SCSI CD-ROM: paranoia accepts no other

template <typename F> F real(F, const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
#define REAL(name)                                                                                 \
    static const auto real_##name = real(&name, #name);                                            \
    if (!real_##name) {                                                                            \
        errno = ENOSYS;                                                                            \
        return -1;                                                                                 \
    }

// A path as the drives see it: a device name one of them answers to (e.g. /dev/sr1) stands for
// its placeholder.
class Mapped {
public:
    explicit Mapped(const char* path)
        : path_(path) {
        Drives::get().refresh();
        placeholder_ = Drives::get().placeholderFor(path);
        if (!placeholder_.empty())
            path_ = placeholder_.c_str();
    }
    Mapped(const Mapped&) = delete;
    Mapped& operator=(const Mapped&) = delete;
    const char* get() const { return path_; }

private:
    const char* path_;
    std::string placeholder_;
};

template <typename Stat> void asBlockDevice(Stat* st, const Drive& drive) {
    st->st_mode = S_IFBLK | (st->st_mode & 07777);
    st->st_rdev = makedev(kCdromMajor, drive.unit());
    st->st_size = 0;
}

// A real optical drive stays hidden from a process on the simulated ones.
bool hidden(mode_t mode, unsigned rdevMajor) {
    return S_ISBLK(mode) && rdevMajor == kCdromMajor && Drives::get().active();
}

template <typename Stat> int patched(int result, Stat* st) {
    if (result != 0 || !st)
        return result;
    if (const Drive* drive = Drives::get().byNode(st->st_dev, st->st_ino))
        asBlockDevice(st, *drive);
    return result;
}

// The same for a stat by name, which may find a real drive.
template <typename Stat> int patchedByName(int result, Stat* st) {
    if (result != 0 || !st)
        return result;
    if (const Drive* drive = Drives::get().byNode(st->st_dev, st->st_ino)) {
        asBlockDevice(st, *drive);
    } else if (hidden(st->st_mode, major(st->st_rdev))) {
        errno = ENOENT;
        return -1;
    }
    return result;
}

int opened(int fd, int flags) {
    if (Drive* drive = Drives::get().byFd(fd)) {
        if (const int error = drive->openError(flags)) {
            ::close(fd);
            errno = error;
            return -1;
        }
        drive->opened(fd, flags);
    }
    return fd;
}

mode_t modeOf(int flags, va_list args) {
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(args, mode_t) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(open);
    const Mapped mapped(path);
    return opened(real_open(mapped.get(), flags, mode), flags);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(open64);
    const Mapped mapped(path);
    return opened(real_open64(mapped.get(), flags, mode), flags);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(openat);
    const Mapped mapped(path);
    return opened(real_openat(dir, mapped.get(), flags, mode), flags);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(openat64);
    const Mapped mapped(path);
    return opened(real_openat64(dir, mapped.get(), flags, mode), flags);
}

int __open_2(const char* path, int flags) {
    return open(path, flags);
}

int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}

int close(int fd) {
    REAL(close);
    Drives::get().closing(fd);
    return real_close(fd);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    REAL(ioctl);
    if (Drive* drive = Drives::get().byFd(fd))
        return drive->ioctl(fd, request, arg);
    return real_ioctl(fd, request, arg);
}

int stat(const char* path, struct stat* st) {
    REAL(stat);
    const Mapped mapped(path);
    return patchedByName(real_stat(mapped.get(), st), st);
}

int lstat(const char* path, struct stat* st) {
    REAL(lstat);
    const Mapped mapped(path);
    return patchedByName(real_lstat(mapped.get(), st), st);
}

int fstat(int fd, struct stat* st) {
    REAL(fstat);
    return patched(real_fstat(fd, st), st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    REAL(fstatat);
    const Mapped mapped(path);
    return patchedByName(real_fstatat(dir, mapped.get(), st, flags), st);
}

int stat64(const char* path, struct stat64* st) {
    REAL(stat64);
    const Mapped mapped(path);
    return patchedByName(real_stat64(mapped.get(), st), st);
}

int lstat64(const char* path, struct stat64* st) {
    REAL(lstat64);
    const Mapped mapped(path);
    return patchedByName(real_lstat64(mapped.get(), st), st);
}

int fstat64(int fd, struct stat64* st) {
    REAL(fstat64);
    return patched(real_fstat64(fd, st), st);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
    REAL(fstatat64);
    const Mapped mapped(path);
    return patchedByName(real_fstatat64(dir, mapped.get(), st, flags), st);
}

// The entry points of programs built against glibc before 2.33.
int __xstat(int version, const char* path, struct stat* st) {
    static const auto real_xstat =
        reinterpret_cast<int (*)(int, const char*, struct stat*)>(dlsym(RTLD_NEXT, "__xstat"));
    if (!real_xstat)
        return stat(path, st);
    const Mapped mapped(path);
    return patchedByName(real_xstat(version, mapped.get(), st), st);
}

int __lxstat(int version, const char* path, struct stat* st) {
    static const auto real_lxstat =
        reinterpret_cast<int (*)(int, const char*, struct stat*)>(dlsym(RTLD_NEXT, "__lxstat"));
    if (!real_lxstat)
        return lstat(path, st);
    const Mapped mapped(path);
    return patchedByName(real_lxstat(version, mapped.get(), st), st);
}

int __fxstat(int version, int fd, struct stat* st) {
    static const auto real_fxstat =
        reinterpret_cast<int (*)(int, int, struct stat*)>(dlsym(RTLD_NEXT, "__fxstat"));
    if (!real_fxstat)
        return fstat(fd, st);
    return patched(real_fxstat(version, fd, st), st);
}

int __xstat64(int version, const char* path, struct stat64* st) {
    static const auto real_xstat64 =
        reinterpret_cast<int (*)(int, const char*, struct stat64*)>(dlsym(RTLD_NEXT, "__xstat64"));
    if (!real_xstat64)
        return stat64(path, st);
    const Mapped mapped(path);
    return patchedByName(real_xstat64(version, mapped.get(), st), st);
}

int __lxstat64(int version, const char* path, struct stat64* st) {
    static const auto real_lxstat64 =
        reinterpret_cast<int (*)(int, const char*, struct stat64*)>(dlsym(RTLD_NEXT, "__lxstat64"));
    if (!real_lxstat64)
        return lstat64(path, st);
    const Mapped mapped(path);
    return patchedByName(real_lxstat64(version, mapped.get(), st), st);
}

int __fxstat64(int version, int fd, struct stat64* st) {
    static const auto real_fxstat64 =
        reinterpret_cast<int (*)(int, int, struct stat64*)>(dlsym(RTLD_NEXT, "__fxstat64"));
    if (!real_fxstat64)
        return fstat64(fd, st);
    return patched(real_fxstat64(version, fd, st), st);
}

int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* st) {
    REAL(statx);
    const Mapped mapped(path);
    const int result = real_statx(dir, mapped.get(), flags, mask, st);
    if (result != 0)
        return result;
    if (const Drive* drive =
            Drives::get().byNode(makedev(st->stx_dev_major, st->stx_dev_minor), st->stx_ino)) {
        st->stx_mode = static_cast<__u16>(S_IFBLK | (st->stx_mode & 07777));
        st->stx_rdev_major = kCdromMajor;
        st->stx_rdev_minor = drive->unit();
        st->stx_size = 0;
    } else if (hidden(st->stx_mode, st->stx_rdev_major)) {
        errno = ENOENT;
        return -1;
    }
    return result;
}

// A device name a drive answers to is the node itself, with no link to follow; glibc's own
// realpath would not find it.
char* realpath(const char* path, char* resolved) {
    static const auto real_realpath =
        reinterpret_cast<char* (*)(const char*, char*)>(dlsym(RTLD_NEXT, "realpath"));
    Drives::get().refresh();
    if (path && Drives::get().answersTo(path)) {
        if (!resolved)
            return strdup(path);
        std::strncpy(resolved, path, PATH_MAX - 1);
        resolved[PATH_MAX - 1] = '\0';
        return resolved;
    }
    if (!real_realpath) {
        errno = ENOSYS;
        return nullptr;
    }
    return real_realpath(path, resolved);
}

char* __realpath_chk(const char* path, char* resolved, size_t) {
    return realpath(path, resolved);
}

} // extern "C"
