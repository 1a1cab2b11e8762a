// capture.h: renders the demo offline, frame by frame at a fixed rate, with its music.
//
// Frame k is drawn at start + k·1000/fps ms (whole ms); the audio for frame k starts
// at sample round(k·48000/fps). Output is a video through ffmpeg (.mp4: H.264 + AAC,
// .mkv: H.264 + FLAC) or, for a path ending in '/', numbered PNG frames and music.wav.
#pragma once

#include <string>

struct CaptureSettings {
    std::string path;   // FILE.mp4, FILE.mkv or FOLDER/
    int fps = 60;       // 1..240
    int start = 0;      // ms, first frame
    int end = 300000;   // ms, frames strictly before it
};

const int CAPTURE_RATE = 48000;   // audio samples per second

// Checks what can be checked before anything is drawn (extension, folder,
// ffmpeg, times); false with a one-line reason.
bool capture_check(const CaptureSettings& s, std::string& error);
// Time of frame k and the first audio sample of frame k.
int capture_frame_time(const CaptureSettings& s, long k);
long capture_frame_sample(const CaptureSettings& s, long k);
long capture_frame_count(const CaptureSettings& s);
// Renders the music.xm of the working directory from start_ms: `frames` stereo
// samples at 48 kHz; silence (and one line on stderr) if the module cannot be read.
void capture_render_music(int start_ms, long frames, short* out);
// Runs the capture after start-up; returns the exit status (0 or 1).
int capture_run(const CaptureSettings& s);
