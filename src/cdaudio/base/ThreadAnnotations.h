#pragma once

// Clang's thread-safety analysis (-Wthread-safety) checks these; other compilers ignore them.
#if defined(__clang__)
#define QMARU_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define QMARU_THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(name) QMARU_THREAD_ANNOTATION(capability(name))
#define SCOPED_CAPABILITY QMARU_THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(lock) QMARU_THREAD_ANNOTATION(guarded_by(lock))
#define REQUIRES(...) QMARU_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) QMARU_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) QMARU_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) QMARU_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define ASSERT_CAPABILITY(x) QMARU_THREAD_ANNOTATION(assert_capability(x))
#define PT_GUARDED_BY(x) QMARU_THREAD_ANNOTATION(pt_guarded_by(x))
