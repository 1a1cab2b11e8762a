// sound.cpp: silent until the module player lands.
#include "shell/sound.h"

bool Sound::init() { return true; }
void Sound::play(int) {}
void Sound::release() {}
