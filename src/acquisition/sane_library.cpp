// The SANE entry points the scanner layer calls, loaded from libsane on first use instead of at
// program start. libsane pulls in a dozen libraries of its own (libxml2, ICU, libusb, libudev ...), and
// mapping and relocating them at every start of siftlab-cli cost more than a whole grain analysis's own
// page faults, although only `scan` ever calls into them.
//
// When the library cannot be loaded, sane_init answers SANE_STATUS_IO_ERROR (the scanner layer then
// reports that no scanner is available) and every other entry point answers as for a device that is
// gone: a status of SANE_STATUS_IO_ERROR, no descriptor, nothing done.

#include <sane/sane.h>

#include <dlfcn.h>

#include <mutex>

namespace {

struct SaneLibrary {
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) getDevices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_get_option_descriptor) getOptionDescriptor = nullptr;
    decltype(&::sane_control_option) controlOption = nullptr;
    decltype(&::sane_get_parameters) getParameters = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_set_io_mode) setIoMode = nullptr;
    decltype(&::sane_get_select_fd) getSelectFd = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
};

template <typename F> void bind(void* handle, F& slot, const char* name)
{
    slot = reinterpret_cast<F>(::dlsym(handle, name));
}

// Loaded once, never unloaded (backends keep threads and handlers of their own). All or nothing: a
// library missing any entry point counts as not there.
const SaneLibrary& library()
{
    static SaneLibrary lib;
    static std::once_flag once;
    std::call_once(once, [] {
        void* handle = ::dlopen("libsane.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        SaneLibrary l;
        bind(handle, l.init, "sane_init");
        bind(handle, l.exit, "sane_exit");
        bind(handle, l.getDevices, "sane_get_devices");
        bind(handle, l.open, "sane_open");
        bind(handle, l.close, "sane_close");
        bind(handle, l.getOptionDescriptor, "sane_get_option_descriptor");
        bind(handle, l.controlOption, "sane_control_option");
        bind(handle, l.getParameters, "sane_get_parameters");
        bind(handle, l.start, "sane_start");
        bind(handle, l.read, "sane_read");
        bind(handle, l.cancel, "sane_cancel");
        bind(handle, l.setIoMode, "sane_set_io_mode");
        bind(handle, l.getSelectFd, "sane_get_select_fd");
        bind(handle, l.strstatus, "sane_strstatus");
        if (l.init && l.exit && l.getDevices && l.open && l.close && l.getOptionDescriptor && l.controlOption
            && l.getParameters && l.start && l.read && l.cancel && l.setIoMode && l.getSelectFd && l.strstatus)
            lib = l;
    });
    return lib;
}

} // namespace

extern "C" {

SANE_Status sane_init(SANE_Int* version_code, SANE_Auth_Callback authorize)
{
    const SaneLibrary& l = library();
    return l.init ? l.init(version_code, authorize) : SANE_STATUS_IO_ERROR;
}

void sane_exit(void)
{
    if (const SaneLibrary& l = library(); l.exit)
        l.exit();
}

SANE_Status sane_get_devices(const SANE_Device*** device_list, SANE_Bool local_only)
{
    const SaneLibrary& l = library();
    return l.getDevices ? l.getDevices(device_list, local_only) : SANE_STATUS_IO_ERROR;
}

SANE_Status sane_open(SANE_String_Const devicename, SANE_Handle* handle)
{
    const SaneLibrary& l = library();
    return l.open ? l.open(devicename, handle) : SANE_STATUS_IO_ERROR;
}

void sane_close(SANE_Handle handle)
{
    if (const SaneLibrary& l = library(); l.close)
        l.close(handle);
}

const SANE_Option_Descriptor* sane_get_option_descriptor(SANE_Handle handle, SANE_Int option)
{
    const SaneLibrary& l = library();
    return l.getOptionDescriptor ? l.getOptionDescriptor(handle, option) : nullptr;
}

SANE_Status sane_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)
{
    const SaneLibrary& l = library();
    return l.controlOption ? l.controlOption(handle, option, action, value, info) : SANE_STATUS_IO_ERROR;
}

SANE_Status sane_get_parameters(SANE_Handle handle, SANE_Parameters* params)
{
    const SaneLibrary& l = library();
    return l.getParameters ? l.getParameters(handle, params) : SANE_STATUS_IO_ERROR;
}

SANE_Status sane_start(SANE_Handle handle)
{
    const SaneLibrary& l = library();
    return l.start ? l.start(handle) : SANE_STATUS_IO_ERROR;
}

SANE_Status sane_read(SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length)
{
    const SaneLibrary& l = library();
    if (!l.read) {
        if (length)
            *length = 0;
        return SANE_STATUS_IO_ERROR;
    }
    return l.read(handle, data, max_length, length);
}

void sane_cancel(SANE_Handle handle)
{
    if (const SaneLibrary& l = library(); l.cancel)
        l.cancel(handle);
}

SANE_Status sane_set_io_mode(SANE_Handle handle, SANE_Bool non_blocking)
{
    const SaneLibrary& l = library();
    return l.setIoMode ? l.setIoMode(handle, non_blocking) : SANE_STATUS_IO_ERROR;
}

SANE_Status sane_get_select_fd(SANE_Handle handle, SANE_Int* fd)
{
    const SaneLibrary& l = library();
    return l.getSelectFd ? l.getSelectFd(handle, fd) : SANE_STATUS_IO_ERROR;
}

SANE_String_Const sane_strstatus(SANE_Status status)
{
    const SaneLibrary& l = library();
    return l.strstatus ? l.strstatus(status) : "Error during device I/O";
}

} // extern "C"
