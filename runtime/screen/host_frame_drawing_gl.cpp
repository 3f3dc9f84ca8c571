// The frame's textures and the layers of a draw in OpenGL 1.1 (and GLU for the
// mipmapped fallback): two triangles over a rectangle from vertex and texture
// coordinate arrays, in an orthographic projection of the client area.
#include "runtime/screen/host_frame_drawing.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {
bool upload_level(int32_t width, int32_t height, const uint32_t* pixels) {
    // An error left by an earlier call would be taken for this upload's.
    while (glGetError() != GL_NO_ERROR) continue;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
    return glGetError() == GL_NO_ERROR;
}

int32_t upload_mipmaps(int32_t width, int32_t height, const uint32_t* pixels) {
    return gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, width, height, GL_BGRA, GL_UNSIGNED_BYTE,
                             pixels);
}

// Two triangles over (x0, y0)-(x1, y1), with the texture span when one is given.
void draw_rectangle(float x0, float y0, float x1, float y1, const texture_span* span) {
    const GLfloat corners[12] = {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1};
    glVertexPointer(2, GL_FLOAT, 0, corners);
    glEnableClientState(GL_VERTEX_ARRAY);
    if (span) {
        const GLfloat l = span->left, r = span->right, t = span->top, b = span->bottom;
        const GLfloat coordinates[12] = {l, t, r, t, r, b, l, t, r, b, l, b};
        glTexCoordPointer(2, GL_FLOAT, 0, coordinates);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glDrawArrays(GL_TRIANGLES, 0, 6);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}
} // namespace

const texture_uploads host_texture_uploads{upload_level, upload_mipmaps};

host_texture host_texture_new() {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (texture == 0) return 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

void host_texture_delete(host_texture texture) {
    GLuint name = texture;
    if (name) glDeleteTextures(1, &name);
}

void host_draw_begin(int32_t client_width, int32_t client_height, bool new_size) {
    if (new_size) {
        glViewport(0, 0, client_width, client_height);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, client_width, client_height, 0, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void host_draw_texture(host_texture texture, float x0, float y0, float x1, float y1,
                       const texture_span& span, bool smooth) {
    GLint filter = smooth ? GL_LINEAR : GL_NEAREST;
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    draw_rectangle(x0, y0, x1, y1, &span);
    glDisable(GL_TEXTURE_2D);
}

void host_draw_black(float x0, float y0, float x1, float y1) {
    glColor4f(0, 0, 0, 1);
    draw_rectangle(x0, y0, x1, y1, nullptr);
}
