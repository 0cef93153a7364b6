// Sanitizer builds only. Mesa's software rasteriser, which CI and headless machines render with,
// keeps a few allocations of its own that it never frees (switching textures between overlay
// draws is enough); they belong to the driver, not to us, so LeakSanitizer is told to skip them.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\n";
}
#endif
