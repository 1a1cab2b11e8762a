// player.h: the real-time player: the frame loop against the clock, with the music.
#pragma once

struct Options;
class Sound;

// Plays from opt.start until Escape, the window closing, a stop signal or the end
// of the run (or, with opt.loop, until one of the others). Keys: F switches to the
// whole screen and back, Space pauses and resumes.
void play(const Options& opt, Sound& sound);
