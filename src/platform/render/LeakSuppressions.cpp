// Sanitizer builds only. Mesa's software rasteriser, which CI and headless machines render with,
// keeps a few allocations of its own that it never frees (switching textures between overlay
// draws is enough); they belong to the driver, not to us, so LeakSanitizer is told to skip them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\n";
}

// The sanitizer's own record of dynamic thread-local blocks, kept by intercepting
// __tls_get_addr, goes wrong on this glibc once the driver's modules are loaded: the leak check at
// exit then reads a bogus range and crashes the process, or not, by how its memory happens to be
// laid out. Without the interception it leaves those blocks unscanned; only the driver keeps any.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
