// texture.cpp: texture objects by our names, their completeness as fixed-function
// GL judges it, and gluBuild2DMipmaps. The CPU backend samples the levels kept
// here; the shader backend gets each level uploaded to a texture of its own.
#include "qgl.h"
#include "mipmaps.h"

#include <map>

namespace gl {

static const int MAX_LEVELS = 16;

struct Texture {
    GLuint real = 0;              // the shader backend's texture, made at the first bind
    bool bound = false;           // a texture object once bound (glIsTexture)
    unsigned levels = 0;          // bit l set when level l holds a picture
    int width[MAX_LEVELS] = {}, height[MAX_LEVELS] = {};
    GLenum min_filter = GL_NEAREST_MIPMAP_LINEAR;   // GL's default: needs every level
    GLenum mag_filter = GL_LINEAR;
    GLenum wrap_s = GL_REPEAT, wrap_t = GL_REPEAT;
    std::vector<unsigned char> texels[MAX_LEVELS];   // the CPU backend's: RGBA8, rows bottom first
    CpuTexture cpu;               // the CPU backend's view, made again after a change
    bool cpu_stale = true;
};

static std::map<GLuint, Texture> textures;   // by our name; 0 is the default texture
static GLuint next_name = 1;

// Draws what has collected, and waits for it: the texels may change next.
static void settle_textures()
{
    flush();
    if (backend == Backend::cpu) cpu_finish();
}

static Texture& bound_texture()
{
    Texture& t = textures[S.texture_binding];
    t.cpu_stale = true;   // every caller is about to change it
    if (backend == Backend::shaders && !t.real) {
        ensure_gl();
        glGenTextures(1, &t.real);
        glBindTexture(GL_TEXTURE_2D, t.real);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_LINEAR);
        texture_binding_changed_behind();
    }
    return t;
}

static bool mipmapped(GLenum min_filter)
{
    return min_filter != GL_NEAREST && min_filter != GL_LINEAR;
}

static bool complete(const Texture& t)
{
    if (!(t.levels & 1) || t.width[0] <= 0 || t.height[0] <= 0) return false;
    if (!mipmapped(t.min_filter)) return true;
    int w = t.width[0], h = t.height[0];
    for (int l = 1; l < MAX_LEVELS && (w > 1 || h > 1); l++) {
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
        if (!(t.levels & (1u << l)) || t.width[l] != w || t.height[l] != h) return false;
    }
    return true;
}

bool texture_complete(GLuint name)
{
    auto it = textures.find(name);
    return it != textures.end() && complete(it->second);
}

GLuint real_texture(GLuint name)
{
    auto it = textures.find(name);
    return it != textures.end() ? it->second.real : 0;
}

const CpuTexture* cpu_texture(GLuint name)
{
    auto it = textures.find(name);
    if (it == textures.end() || !complete(it->second)) return nullptr;
    Texture& t = it->second;
    if (t.cpu_stale) {
        CpuTexture& c = t.cpu;
        c.levels = mipmapped(t.min_filter) ? 0 : 1;
        if (!c.levels)
            while (c.levels < MAX_LEVELS && (t.levels & (1u << c.levels))) {
                if (t.width[c.levels] == 1 && t.height[c.levels] == 1) {
                    c.levels++;
                    break;
                }
                c.levels++;
            }
        for (int l = 0; l < c.levels; l++) {
            c.level[l].width = t.width[l];
            c.level[l].height = t.height[l];
            c.level[l].texels = t.texels[l].data();
        }
        c.min_filter = t.min_filter;
        c.mag_filter = t.mag_filter;
        c.wrap_s = t.wrap_s;
        c.wrap_t = t.wrap_t;
        t.cpu_stale = false;
    }
    return &t.cpu;
}

GLuint effective_texture()
{
    return S.texture_2d && texture_complete(S.texture_binding) ? S.texture_binding : 0;
}

// Uploads one level of the bound texture from tightly packed bytes.
static void upload(GLint level, int comps, GLsizei width, GLsizei height, const unsigned char* pixels)
{
    if (level < 0 || level >= MAX_LEVELS) {
        error(GL_INVALID_VALUE);
        return;
    }
    settle_textures();
    Texture& t = bound_texture();
    if (backend == Backend::cpu) {
        // RGBA whatever the format: a texture without alpha has alpha 1.
        std::vector<unsigned char>& out = t.texels[level];
        out.resize((size_t)width * height * 4);
        for (size_t i = 0; i < (size_t)width * height; i++)
            for (int c = 0; c < 4; c++) out[i * 4 + c] = c < comps ? pixels[i * comps + c] : 255;
    } else {
        GLenum format = comps == 4 ? GL_RGBA : GL_RGB;
        glBindTexture(GL_TEXTURE_2D, t.real);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, level, (GLint)format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
        texture_binding_changed_behind();
#ifdef __EMSCRIPTEN__
        if ((width & (width - 1)) || (height & (height - 1)))
            unsupported("non-power-of-two texture in WebGL 1", (GLenum)width);
#endif
    }
    t.levels |= 1u << level;
    t.width[level] = width;
    t.height[level] = height;
    S.draw_state_dirty = true;
}

// Components of a pixel format the layer reads, 0 for one it does not.
static int components(GLenum format)
{
    return format == GL_RGB ? 3 : format == GL_RGBA ? 4 : 0;
}

// The rows of a picture as the unpack alignment lays them out, packed tightly and
// converted to the texture's components (a missing alpha is 1).
static std::vector<unsigned char> unpack(const void* pixels, GLsizei width, GLsizei height, int from, int to)
{
    std::vector<unsigned char> out((size_t)width * height * to);
    if (!pixels) return out;
    size_t row = (size_t)width * from;
    size_t stride = (row + S.unpack_alignment - 1) / S.unpack_alignment * S.unpack_alignment;
    for (GLsizei j = 0; j < height; j++)
        for (GLsizei i = 0; i < width; i++) {
            const unsigned char* p = (const unsigned char*)pixels + j * stride + (size_t)i * from;
            unsigned char* o = &out[((size_t)j * width + i) * to];
            for (int c = 0; c < to; c++) o[c] = c < from ? p[c] : 255;
        }
    return out;
}

// Components of an internal format: 3 or 4 (alpha kept or not).
static int internal_components(GLint internal_format, int given)
{
    switch (internal_format) {
    case 3:
    case GL_RGB: return 3;
    case 4:
    case GL_RGBA: return 4;
    default: unsupported("internal format", (GLenum)internal_format); return given;
    }
}

}   // namespace gl

using namespace gl;

extern "C" {

void qgl_GenTextures(GLsizei n, GLuint* names)
{
    for (GLsizei i = 0; i < n; i++) {
        while (textures.count(next_name)) next_name++;
        names[i] = next_name;
        textures[next_name];   // reserved, not yet a texture object
        next_name++;
    }
}

void qgl_DeleteTextures(GLsizei n, const GLuint* names)
{
    settle_textures();
    for (GLsizei i = 0; i < n; i++) {
        if (names[i] == 0) continue;
        auto it = textures.find(names[i]);
        if (it == textures.end()) continue;
        if (it->second.real) glDeleteTextures(1, &it->second.real);
        textures.erase(it);
        if (S.texture_binding == names[i]) S.texture_binding = 0;
    }
    if (backend == Backend::shaders) texture_binding_changed_behind();
    S.draw_state_dirty = true;
}

void qgl_BindTexture(GLenum target, GLuint name)
{
    if (target != GL_TEXTURE_2D) {
        unsupported("glBindTexture", target);
        error(GL_INVALID_ENUM);
        return;
    }
    if (name != S.texture_binding) {
        S.texture_binding = name;
        S.draw_state_dirty = true;
    }
    textures[name].bound = true;
}

GLboolean qgl_IsTexture(GLuint name)
{
    auto it = textures.find(name);
    return name != 0 && it != textures.end() && it->second.bound ? GL_TRUE : GL_FALSE;
}

void qgl_TexImage2D(GLenum target, GLint level, GLint internal_format, GLsizei width, GLsizei height, GLint border,
                    GLenum format, GLenum type, const GLvoid* pixels)
{
    int from = components(format);
    if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || !from || border != 0) {
        unsupported("glTexImage2D", target != GL_TEXTURE_2D ? target : !from ? format : type);
        error(GL_INVALID_ENUM);
        return;
    }
    int to = internal_components(internal_format, from);
    upload(level, to, width, height, unpack(pixels, width, height, from, to).data());
}

void qgl_TexParameteri(GLenum target, GLenum name, GLint value)
{
    if (target != GL_TEXTURE_2D) {
        unsupported("glTexParameter", target);
        error(GL_INVALID_ENUM);
        return;
    }
    settle_textures();
    Texture& t = bound_texture();
    GLint real_value = value;
    switch (name) {
    case GL_TEXTURE_MIN_FILTER: t.min_filter = (GLenum)value; break;
    case GL_TEXTURE_MAG_FILTER: t.mag_filter = (GLenum)value; break;
    case GL_TEXTURE_WRAP_S:
    case GL_TEXTURE_WRAP_T:
        if (value == GL_CLAMP) {   // no border colour to blend in: edge clamping instead
            unsupported("GL_CLAMP wrap (drawn as GL_CLAMP_TO_EDGE)", (GLenum)value);
            real_value = GL_CLAMP_TO_EDGE;
        }
        (name == GL_TEXTURE_WRAP_S ? t.wrap_s : t.wrap_t) = (GLenum)real_value;
        break;
    default: unsupported("glTexParameter", name); return;
    }
    S.draw_state_dirty = true;
    if (backend == Backend::cpu) return;
    glBindTexture(GL_TEXTURE_2D, t.real);
    glTexParameteri(GL_TEXTURE_2D, name, real_value);
    texture_binding_changed_behind();
}

void qgl_TexParameterf(GLenum target, GLenum name, GLfloat value)
{
    qgl_TexParameteri(target, name, (GLint)value);
}

GLint qgl_uBuild2DMipmaps(GLenum target, GLint internal_format, GLsizei width, GLsizei height, GLenum format,
                          GLenum type, const void* data)
{
    int from = components(format);
    if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE || !from || width < 1 || height < 1) {
        unsupported("gluBuild2DMipmaps", !from ? format : type);
        return GL_INVALID_ENUM;
    }
    int to = internal_components(internal_format, from);
    std::vector<unsigned char> picture = unpack(data, width, height, from, to);
    std::vector<MipLevel> levels = glu_mipmaps(picture.data(), width, height, to);
    for (size_t l = 0; l < levels.size(); l++)
        upload((GLint)l, to, levels[l].width, levels[l].height, levels[l].pixels.data());
    return 0;
}

}   // extern "C"
