// player.h: the real-time player: the frame loop against the clock, with the music.
#pragma once

struct Options;
class Sound;

// Plays from opt.start until Escape, the window closing, a stop signal or the end
// of the run (or, with opt.loop, until one of the others). Keys: Space pauses and
// resumes; Left/Right, Down/Up, Page Up/Down, Home, comma and period seek; O shows
// the overlay; S saves a shot; F switches to the whole screen and back.
void play(const Options& opt, Sound& sound);
