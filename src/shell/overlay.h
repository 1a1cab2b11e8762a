// overlay.h: a few lines of small text over the picture, for studying a run: its
// time, the scenes drawn with their progress, the frame time and rate. Drawn over
// the shown picture only, never into a shot or a capture.
#pragma once

#include <string>
#include <vector>

// Draws `lines` from the top left corner of a width × height window, white on a
// dark band, leaving every piece of OpenGL state as it was.
void overlay_draw(const std::vector<std::string>& lines, int width, int height);
// The characters the overlay can show; others are drawn as blanks.
bool overlay_has_glyph(char c);
