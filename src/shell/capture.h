// capture.h: renders the demo offline, frame by frame at a fixed rate, with its music.
//
// Frame k is drawn at start + k·1000/fps ms (whole ms); the audio for frame k starts
// at sample round(k·48000/fps). Output is a video through ffmpeg (.mp4: H.264 + AAC,
// .mkv: H.264 + FLAC) or, for a path ending in '/', numbered PNG frames and music.wav.
#pragma once

#include <string>
#include <vector>

struct CaptureSettings {
    std::string path;   // FILE.mp4, FILE.mkv or FOLDER/; for a chunk, its part file
    int fps = 60;       // 1..240
    int start = 0;      // ms, first frame
    int end = 300000;   // ms, frames strictly before it
    int chunk = 0;      // this process renders chunk `chunk` of `chunks` (1-based); 0: the whole range
    int chunks = 1;
    bool silent = false;             // --no-music: the audio track is silence
    std::vector<std::string> made;   // folders capture_check made for FOLDER/, outermost first
};

const int CAPTURE_RATE = 48000;   // audio samples per second

// Checks what can be checked before anything is drawn (extension, folder, the
// output name, ffmpeg, times, the chunk, the music); false with a one-line reason.
// Makes a missing FOLDER/ and its missing parents last, and notes them in s.made.
bool capture_check(CaptureSettings& s, std::string& error);
// Removes again the folders capture_check made, those still empty: for a capture
// that fails before it draws (no window, say).
void capture_unmake_folders(const CaptureSettings& s);
// Whether the capture goes to a FOLDER/ of PNG frames rather than a video.
bool capture_to_folder(const CaptureSettings& s);
// The file of frame k of a capture to a folder.
std::string capture_frame_name(const CaptureSettings& s, long k);
// Time of frame k and the first audio sample of frame k.
int capture_frame_time(const CaptureSettings& s, long k);
long capture_frame_sample(const CaptureSettings& s, long k);
long capture_frame_count(const CaptureSettings& s);
// Frames [first, end) of chunk k (1-based) of n: the range's frame grid cut evenly.
long capture_chunk_first(const CaptureSettings& s, int k, int n);
// A frame of RGB rows (width and height even) as the planes of 4:2:0 YUV the
// encoder reads: width·height bytes of Y, then a quarter of that each of U and V.
// Eight pixels at a time where the processor has AVX2.
void capture_yuv420(const unsigned char* rgb, int width, int height, unsigned char* yuv);
// The same bytes by the plain path (for tests).
void capture_yuv420_plain(const unsigned char* rgb, int width, int height, unsigned char* yuv);
// One chapter per scene of the timeline that starts inside the range (the scene
// drawn at its start opens it), as an ffmpeg metadata file's text.
std::string capture_chapters(const CaptureSettings& s);

// Runs the capture in this process after start-up: the whole range with its music,
// or one chunk into a part file (frames only); returns the exit status (0, 1, or
// 128 + the stop signal). A failed capture leaves nothing it made behind.
int capture_run(const CaptureSettings& s);
// The capture by `jobs` worker processes (capture_parallel.cpp), each rendering one chunk as `worker`
// (this program, unless $QUENVALE_CAPTURE_WORKER names a stand-in) does with
// --chunk; then the join. Needs no window. `worker_args` are the options every
// worker takes (the size). Returns the exit status.
int capture_parallel(const CaptureSettings& s, int jobs, const std::vector<std::string>& worker_args);
// Joins chunk part files (in order) into s.path with the range's music and
// chapters, without encoding the video again, once they are found to hold the
// range's frames at its rate; for a folder, writes its music.wav. `audio`, when
// given, is the range's music already encoded as the video's audio track.
// Needs no window. Returns the exit status.
int capture_join(const CaptureSettings& s, const std::vector<std::string>& parts, const std::string& audio = "");
