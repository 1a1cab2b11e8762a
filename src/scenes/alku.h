// alku.h: the opening captions (group, members, title) over the white background.
#pragma once

void alku_init();          // nothing to build
void alku(float t);        // one frame at progress t in [0, 1]
void alku_free();          // nothing to release
