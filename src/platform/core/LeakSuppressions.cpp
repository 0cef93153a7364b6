// Sanitizer builds only. Libraries of the system keep a few allocations of their own that they
// never free, and LeakSanitizer is told to skip them: Mesa's software rasteriser, which CI and
// headless machines render with (switching textures between overlay draws is enough), and the
// Ogg Vorbis decoder, whose header reader loses its list of stream serial numbers (8 bytes) on
// some damaged files.
#if defined(__has_feature)  // clang says so this way, GCC with __SANITIZE_ADDRESS__
#if __has_feature(address_sanitizer)
#define LD_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LD_ADDRESS_SANITIZER)
extern "C" const char* __lsan_default_suppressions() {
    return "leak:swrast_dri.so\nleak:libLLVM\nleak:libvorbisfile.so\n";
}

// The sanitizer's own record of dynamic thread-local blocks, kept by intercepting
// __tls_get_addr, goes wrong on this glibc once the driver's modules are loaded: the leak check at
// exit then reads a bogus range and crashes the process, or not, by how its memory happens to be
// laid out. Without the interception it leaves those blocks unscanned; only the driver keeps any.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}
#endif
