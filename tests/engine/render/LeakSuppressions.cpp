// Under LeakSanitizer, the system libraries a GL window brings in (D-Bus through SDL's video
// start-up, the Mesa driver) keep a few blocks for the life of the process on purpose; they are
// not ours to free, so the sanitizer is told to ignore them. The driver is also kept loaded to
// the end, or its blocks could not be told apart from ours. Our own leaks still fail the tests.
#include <dlfcn.h>

#include <initializer_list>

extern "C" const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n"
         "leak:libX11.so\n"
         "leak:libz.so\n";
}

namespace {
#if defined(__SANITIZE_ADDRESS__)
const bool kKeepDriverLoaded = [] {
  for (const char* lib : {"libz.so.1", "libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so"}) dlopen(lib, RTLD_LAZY | RTLD_NODELETE);
  return true;
}();
#endif
}  // namespace
