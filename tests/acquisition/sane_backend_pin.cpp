// SANE's test backend leaks some of its own memory (option values it replaces, the buffer of a
// cancelled read). libsane unloads the backend at sane_exit, after which LeakSanitizer can no
// longer tell whose memory it was. Keeping the backend loaded for the whole test run names it in
// every report, so exactly its leaks can be suppressed and ours still fail the run.

#include <dlfcn.h>

namespace {

struct BackendPin {
    BackendPin() { m_handle = ::dlopen(SIFTLAB_SANE_BACKENDS "/libsane-test.so.1", RTLD_NOW | RTLD_NODELETE); }
    void* m_handle = nullptr;
};

const BackendPin pin;

} // namespace

extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libsane-test.so\n";
}
