/*
 * Keeps GPU copies of meshes and textures, made on first use and remade when the source's version
 * changes. mesh and texture find an entry by the source's address and check it with a weak pointer
 * and the version. The cache does not keep sources alive; sweep deletes the entries whose source
 * has gone. A 1 x 1 white texture stands in where there is no usable image. The gl table must be
 * loaded and a context current before the constructor runs.
 */
#include "platform/render/GpuCache.h"

#include <cstddef>
#include <vector>

#include "platform/core/Log.h"

namespace ld {

GpuCache::GpuCache() {
    const uint8_t px[4] = {255, 255, 255, 255};
    gl.GenTextures(1, &white_);
    gl.BindTexture(GL_TEXTURE_2D, white_);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // The default minifying filter needs mipmaps, and without them this texture would be
    // incomplete.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

GpuCache::~GpuCache() {
    if (!gl_loaded()) return;
    for (auto& [k, g] : meshes_) {
        gl.DeleteVertexArrays(1, &g.vao);
        gl.DeleteBuffers(1, &g.vertices);
        gl.DeleteBuffers(1, &g.indices);
    }
    for (auto& [k, t] : textures_) gl.DeleteTextures(1, &t.id);
    gl.DeleteTextures(1, &white_);
}

// Points attributes 3 to 9 of the bound vertex array at the InstanceData that starts `offset`
// bytes into the buffer bound to GL_ARRAY_BUFFER. ES 3.0 draws have no base instance, so starting
// at a later instance means calling this with its offset.
void point_instance_attributes(GLintptr offset) {
    const GLsizei stride = sizeof(InstanceData);
    auto at = [offset](size_t field) {
        return reinterpret_cast<const void*>(offset + static_cast<GLintptr>(field));
    };
    // A matrix takes four attribute slots, one for each column of 16 bytes.
    for (GLuint c = 0; c < 4; ++c)
        gl.VertexAttribPointer(3 + c, 4, GL_FLOAT, GL_FALSE, stride,
                               at(offsetof(InstanceData, model) + c * 16));
    gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, color)));
    gl.VertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, emission)));
    gl.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(InstanceData, tiling)));
}

void GpuCache::upload(GpuMesh& g, const Mesh& m, GLuint instance_buffer) {
    const size_t n = m.positions.size();
    g.valid = true;
    // An index equal to the vertex count is already out of range: 4 vertices allow 0 to 3. Checked
    // before any upload, as a draw would read past the buffer.
    for (uint32_t i : m.indices)
        if (i >= n) {
            g.valid = false;
            log_warn_once("mesh-indices:" + m.name(), "mesh \"", m.name(),
                          "\": an index points past its ", n, " vertices; it is not drawn");
            return;
        }
    if (m.normals.size() != n || m.uvs.size() != n)
        log_warn_once("mesh-attributes:" + m.name(), "mesh \"", m.name(),
                      "\": normals or UVs do not match its vertices; the missing ones are zero");
    // Eight floats a vertex: position at 0, normal at 3, UV at 6. The zero fill covers missing
    // normals and UVs.
    std::vector<float> data(n * 8, 0.0f);
    for (size_t i = 0; i < n; ++i) {
        float* v = &data[i * 8];
        v[0] = m.positions[i].x, v[1] = m.positions[i].y, v[2] = m.positions[i].z;
        if (i < m.normals.size())
            v[3] = m.normals[i].x, v[4] = m.normals[i].y, v[5] = m.normals[i].z;
        if (i < m.uvs.size()) v[6] = m.uvs[i].x, v[7] = m.uvs[i].y;
    }
    if (!g.vao) {
        gl.GenVertexArrays(1, &g.vao);
        gl.GenBuffers(1, &g.vertices);
        gl.GenBuffers(1, &g.indices);
    }
    gl.BindVertexArray(g.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vertices);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)),
                  data.data(), GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                           reinterpret_cast<const void*>(6 * sizeof(float)));
    // The vertex array records this binding, so it has to be bound here.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                  GL_STATIC_DRAW);
    // VertexAttribPointer takes the buffer bound at that moment, so this comes before the pointers
    // are set. The vertex array then keeps it: a later mesh() call with another buffer does not
    // change an up-to-date mesh.
    gl.BindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    for (GLuint a = 3; a <= 9; ++a) {
        gl.EnableVertexAttribArray(a);
        gl.VertexAttribDivisor(a, 1);
    }
    point_instance_attributes(0);
    gl.BindVertexArray(0);
    g.index_count = static_cast<GLsizei>(m.indices.size());
}

const GpuMesh* GpuCache::mesh(const std::shared_ptr<const Mesh>& m, GLuint instance_buffer) {
    GpuMesh& g = meshes_[m.get()];
    // A new mesh can get a dead one's address; the old weak pointer then locks to null and forces
    // an upload. `m` must not be null, unlike in texture().
    if (g.source.lock() != m || g.version != m->version) {
        g.source = m;
        g.version = m->version;
        upload(g, *m, instance_buffer);
    }
    return g.valid && g.index_count > 0 ? &g : nullptr;
}

GLuint GpuCache::texture(const std::shared_ptr<const Texture>& t) {
    if (!t) return white_;
    GpuTexture& g = textures_[t.get()];
    // An entry without an id was refused earlier; it stays white, unchecked, until its version
    // changes.
    if (g.source.lock() == t && g.version == t->version) return g.id ? g.id : white_;
    g.source = t;
    g.version = t->version;
    t->ready();
    // Four bytes a pixel, so 64 x 64 needs 16384. Widening first keeps the product from
    // overflowing int.
    const size_t expected = static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4;
    if (t->width <= 0 || t->height <= 0 || t->pixels.size() != expected) {
        log_warn_once("texture-size:" + t->name(), "texture \"", t->name(),
                      "\": its pixels do not match its size ", t->width, "x", t->height,
                      "; drawn plain");
        if (g.id) gl.DeleteTextures(1, &g.id);
        g.id = 0;
        return white_;
    }
    if (!g.id) gl.GenTextures(1, &g.id);
    gl.BindTexture(GL_TEXTURE_2D, g.id);
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  t->pixels.data());
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    if (t->filter) {
        // The levels come made (off the main thread, for images from files): a software GL
        // makes them far more slowly, and in the first frame.
        int w = t->width, h = t->height;
        GLint level = 0;
        // Each level must be half the last, rounded down but at least 1: 8 x 2 is followed by 4 x
        // 1, 2 x 1 and 1 x 1.
        for (const std::vector<uint8_t>& m : t->mips()) {
            w = std::max(1, w / 2);
            h = std::max(1, h / 2);
            gl.TexImage2D(GL_TEXTURE_2D, ++level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, m.data());
        }
        // Without this GL expects levels down to 1 x 1, and a shorter chain would leave the
        // texture incomplete.
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, level);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    } else {
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // On the GPU now: the copy in memory of an image from a file goes.
    t->release_pixels();
    return g.id;
}

// Does not ask gl_loaded() as the destructor does, so call it only while the context lives. erase
// returns the next entry, so the loops step on only past entries they keep.
void GpuCache::sweep() {
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.source.expired()) {
            gl.DeleteVertexArrays(1, &it->second.vao);
            gl.DeleteBuffers(1, &it->second.vertices);
            gl.DeleteBuffers(1, &it->second.indices);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.source.expired()) {
            if (it->second.id) gl.DeleteTextures(1, &it->second.id);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace ld
