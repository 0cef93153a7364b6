#pragma once
#include <string>

#include "platform/render/Gl.h"

namespace ld {

// A linked shader program; its uniforms are looked up by name once.
class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links; on failure returns false with the driver's log in `error`.
    bool build(const char* name, const char* vertex, const char* fragment, std::string& error);
    GLuint id() const noexcept { return id_; }
    GLint uniform(const char* name) const;
    void use() const;

private:
    GLuint id_ = 0;
};

}  // namespace ld
