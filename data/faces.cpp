// faces.cpp: placeholder face pictures (all white) until the face tool output lands.
#include "render/texture.h"

const unsigned char vauvadata[8192] = {0};
const unsigned char vauvadata2[8192] = {0};
