// The entry points the simulated drive takes over from the C library. Everything that is not
// the placeholder passes straight through to the real function.

#include "Drive.h"

#include <cerrno>
#include <cstdarg>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using fakedrive::Drive;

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

template <typename Stat> void asBlockDevice(Stat* st) {
    st->st_mode = S_IFBLK | (st->st_mode & 07777);
    st->st_rdev = makedev(kCdromMajor, 0);
    st->st_size = 0;
}

template <typename Stat> int patched(int result, Stat* st) {
    if (result == 0 && st && Drive::get().isNode(st->st_dev, st->st_ino))
        asBlockDevice(st);
    return result;
}

int opened(int fd, int flags) {
    if (fd >= 0 && Drive::get().isNodeFd(fd)) {
        if (const int error = Drive::get().openError(flags)) {
            ::close(fd);
            errno = error;
            return -1;
        }
        Drive::get().opened(fd, flags);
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
    Drive::get().refresh();
    return opened(real_open(path, flags, mode), flags);
}

int open64(const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(open64);
    Drive::get().refresh();
    return opened(real_open64(path, flags, mode), flags);
}

int openat(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(openat);
    Drive::get().refresh();
    return opened(real_openat(dir, path, flags, mode), flags);
}

int openat64(int dir, const char* path, int flags, ...) {
    va_list args;
    va_start(args, flags);
    const mode_t mode = modeOf(flags, args);
    va_end(args);
    REAL(openat64);
    Drive::get().refresh();
    return opened(real_openat64(dir, path, flags, mode), flags);
}

int __open_2(const char* path, int flags) {
    return open(path, flags);
}

int __open64_2(const char* path, int flags) {
    return open64(path, flags);
}

int close(int fd) {
    REAL(close);
    Drive::get().closing(fd);
    return real_close(fd);
}

int ioctl(int fd, unsigned long request, ...) {
    va_list args;
    va_start(args, request);
    void* arg = va_arg(args, void*);
    va_end(args);
    REAL(ioctl);
    if (Drive::get().isNodeFd(fd))
        return Drive::get().ioctl(fd, request, arg);
    return real_ioctl(fd, request, arg);
}

int stat(const char* path, struct stat* st) {
    REAL(stat);
    Drive::get().refresh();
    return patched(real_stat(path, st), st);
}

int lstat(const char* path, struct stat* st) {
    REAL(lstat);
    Drive::get().refresh();
    return patched(real_lstat(path, st), st);
}

int fstat(int fd, struct stat* st) {
    REAL(fstat);
    return patched(real_fstat(fd, st), st);
}

int fstatat(int dir, const char* path, struct stat* st, int flags) {
    REAL(fstatat);
    Drive::get().refresh();
    return patched(real_fstatat(dir, path, st, flags), st);
}

int stat64(const char* path, struct stat64* st) {
    REAL(stat64);
    Drive::get().refresh();
    return patched(real_stat64(path, st), st);
}

int lstat64(const char* path, struct stat64* st) {
    REAL(lstat64);
    Drive::get().refresh();
    return patched(real_lstat64(path, st), st);
}

int fstat64(int fd, struct stat64* st) {
    REAL(fstat64);
    return patched(real_fstat64(fd, st), st);
}

int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
    REAL(fstatat64);
    Drive::get().refresh();
    return patched(real_fstatat64(dir, path, st, flags), st);
}

// The entry points of programs built against glibc before 2.33.
int __xstat(int version, const char* path, struct stat* st) {
    static const auto real_xstat =
        reinterpret_cast<int (*)(int, const char*, struct stat*)>(dlsym(RTLD_NEXT, "__xstat"));
    if (!real_xstat)
        return stat(path, st);
    Drive::get().refresh();
    return patched(real_xstat(version, path, st), st);
}

int __lxstat(int version, const char* path, struct stat* st) {
    static const auto real_lxstat =
        reinterpret_cast<int (*)(int, const char*, struct stat*)>(dlsym(RTLD_NEXT, "__lxstat"));
    if (!real_lxstat)
        return lstat(path, st);
    Drive::get().refresh();
    return patched(real_lxstat(version, path, st), st);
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
    Drive::get().refresh();
    return patched(real_xstat64(version, path, st), st);
}

int __lxstat64(int version, const char* path, struct stat64* st) {
    static const auto real_lxstat64 =
        reinterpret_cast<int (*)(int, const char*, struct stat64*)>(dlsym(RTLD_NEXT, "__lxstat64"));
    if (!real_lxstat64)
        return lstat64(path, st);
    Drive::get().refresh();
    return patched(real_lxstat64(version, path, st), st);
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
    Drive::get().refresh();
    const int result = real_statx(dir, path, flags, mask, st);
    if (result == 0 &&
        Drive::get().isNode(makedev(st->stx_dev_major, st->stx_dev_minor), st->stx_ino)) {
        st->stx_mode = static_cast<__u16>(S_IFBLK | (st->stx_mode & 07777));
        st->stx_rdev_major = kCdromMajor;
        st->stx_rdev_minor = 0;
        st->stx_size = 0;
    }
    return result;
}

} // extern "C"
