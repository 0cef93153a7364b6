/*
 * Looks up the GL entry points by name and records whether the table may be used.
 */
#include <string>

#include "platform/render/Gl.h"

namespace ld {

GlApi gl;

namespace {
bool g_loaded = false;
}

bool load_gl(void* (*get)(const char* name), std::string* error) {
    g_loaded = false;
    // Filled aside, so a failed load leaves `gl` as it was.
    GlApi table;
#define LD_GL_LOAD(type, name)                              \
    table.name = reinterpret_cast<type>(get("gl" #name));   \
    if (!table.name) {                                      \
        if (error) *error = "the GL driver lacks gl" #name; \
        return false;                                       \
    }
    LD_GL_FUNCTIONS(LD_GL_LOAD)
#undef LD_GL_LOAD
    gl = table;
    g_loaded = true;
    return true;
}

// Only the flag drops; the pointers in `gl` stay.
void unload_gl() noexcept {
    g_loaded = false;
}

bool gl_loaded() noexcept {
    return g_loaded;
}

}  // namespace ld
