// gl_fixtures_page_main.cpp: the GL fixtures (gl_fixtures.h) as a web page, drawn
// through the WebGL layer: gl_fixtures.html?fixture=NAME draws that fixture once
// on its canvas and sets window.quenvaleReady (window.quenvaleError when the name
// is unknown or WebGL is missing).
#include "gl/gl_fixtures.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <string>

int main()
{
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;       // as a window without destination alpha: GL_DST_ALPHA reads 1
    attributes.antialias = EM_FALSE;   // the layer does its own edges
    attributes.depth = EM_TRUE;
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0) {
        EM_ASM(window.quenvaleError = 'no WebGL context');
        return 1;
    }
    emscripten_webgl_make_context_current(context);
    char name[64] = "";
    EM_ASM({ stringToUTF8(new URLSearchParams(location.search).get("fixture") || "", $0, 64); }, name);
    for (const Fixture& f : fixtures())
        if (std::strcmp(f.name, name) == 0) {
            fixture_reset();
            f.draw();
            glFinish();
            EM_ASM(window.quenvaleReady = true);
            return 0;
        }
    EM_ASM({ window.quenvaleError = 'no fixture ' + UTF8ToString($0); }, name);
    return 1;
}
