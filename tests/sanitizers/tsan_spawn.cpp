// Linked into each test program of a thread-sanitizer build only.
//
// Qt starts a child process (QProcess) with clone(CLONE_VM | CLONE_VFORK): until it execs, the
// child runs on the parent's memory and on the thread-local storage of the thread that started
// it. The sanitizer does not intercept clone, so each call it does intercept in that child (the
// closing of descriptors, the exec) changes the bookkeeping of the parent's thread, which then
// loses the locks it takes afterwards and reports races on data those locks guard. Such a clone
// is made a fork here, which the sanitizer handles (and the child only execs): the parent keeps
// its own state. Everything else goes to the C library's clone unchanged.
#include <dlfcn.h>
#include <sched.h>
#include <stdarg.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

extern "C" int clone(int (*fn)(void *), void *stack, int flags, void *arg, ...)
{
    va_list ap;
    va_start(ap, arg);
    pid_t *parentTid = va_arg(ap, pid_t *);
    void *tls = va_arg(ap, void *);
    pid_t *childTid = va_arg(ap, pid_t *);
    va_end(ap);

    constexpr int kVforkLike = CLONE_VM | CLONE_VFORK;
    constexpr int kUnsupported = CLONE_THREAD | CLONE_SETTLS | CLONE_PARENT_SETTID | CLONE_CHILD_SETTID
                                 | CLONE_CHILD_CLEARTID;
    if ((flags & kVforkLike) == kVforkLike && !(flags & kUnsupported) && (flags & 0xff) == SIGCHLD) {
        const pid_t pid = fork();
        if (pid == 0)
            _exit(fn(arg));
        if (pid < 0)
            return -1;
        if (flags & CLONE_PIDFD) {
            const long pidfd = syscall(SYS_pidfd_open, pid, 0);
            if (pidfd < 0)
                return -1; // the child still runs; its exit is reaped by SIGCHLD handling
            *reinterpret_cast<int *>(parentTid) = int(pidfd);
        }
        return pid;
    }

    using Clone = int (*)(int (*)(void *), void *, int, void *, ...);
    static const Clone real = reinterpret_cast<Clone>(dlsym(RTLD_NEXT, "clone"));
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fn, stack, flags, arg, parentTid, tls, childTid);
}
