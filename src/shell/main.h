// main.h: the program's entry and the one switch it keeps for the whole run.
#pragma once

extern unsigned char musicflag;     // 1: play the music; anything else runs silently

int SDL_main(int argc, char** argv);
