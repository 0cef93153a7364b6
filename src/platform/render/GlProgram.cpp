/*
 * Builds a program from two shader sources and owns it until destruction. build runs compile for
 * each stage and links the results; when a step fails, the GL objects made so far are deleted and
 * the driver's log goes into the error. use and uniform need a build that succeeded.
 */
#include "platform/render/GlProgram.h"

#include <vector>

namespace ld {

namespace {

GLuint compile(GLenum kind, const char* source, std::string& log) {
    const GLuint s = gl.CreateShader(kind);
    gl.ShaderSource(s, 1, &source, nullptr);
    gl.CompileShader(s);
    GLint ok = 0;
    gl.GetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl.GetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // At least one zeroed byte, so text.data() is a proper string even when the log is empty.
        std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
        gl.GetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
        log = text.data();
        gl.DeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

GlProgram::~GlProgram() {
    if (id_ && gl_loaded()) gl.DeleteProgram(id_);
}

bool GlProgram::build(const char* name, const char* vertex, const char* fragment,
                      std::string& error) {
    std::string log;
    const GLuint vs = compile(GL_VERTEX_SHADER, vertex, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment, log);
    if (!fs) {
        gl.DeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    const GLuint p = gl.CreateProgram();
    gl.AttachShader(p, vs);
    gl.AttachShader(p, fs);
    gl.LinkProgram(p);
    // Attached shaders are only marked for deletion here and go with the program.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        gl.GetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<size_t>(len > 1 ? len : 1));
        gl.GetProgramInfoLog(p, static_cast<GLsizei>(text.size()), nullptr, text.data());
        error = std::string(name) + " program: " + text.data();
        gl.DeleteProgram(p);
        return false;
    }
    // Set only after a good link, so a failed build leaves id_ as it was.
    id_ = p;
    return true;
}

// Gives -1 for a name that is no active uniform; GL ignores writes to location -1.
GLint GlProgram::uniform(const char* name) const {
    return gl.GetUniformLocation(id_, name);
}

void GlProgram::use() const {
    gl.UseProgram(id_);
}

}  // namespace ld
