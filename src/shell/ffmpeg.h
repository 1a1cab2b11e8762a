// ffmpeg.h: the encoder a video capture writes through, and what ffprobe says of
// a video. Every video and every part of one is encoded alike, so that parts join
// without encoding again.
#pragma once

#include <sys/types.h>

#include <string>

// ffmpeg reading raw frames (4:2:0 YUV) on its standard input.
struct Encoder {
    pid_t pid = -1;
    int fd = -1;    // its standard input
    int err = -1;   // its standard error (a memory file)
};

// Starts ffmpeg reading width×height frames of capture_yuv420 at fps on its
// standard input into `out`, a video of the kind `path` names (.mp4 or .mkv):
// with the music from `wav` and the chapters file, or (wav empty: a chunk's
// part) the video alone, with `threads` encoding threads for a part (0: as many
// as ffmpeg likes).
bool encoder_start(const std::string& path, int fps, int width, int height, const std::string& wav,
                   const std::string& chapters, const std::string& out, int threads, Encoder& enc);
// Starts ffmpeg reading 16-bit stereo samples at `rate` on its standard input
// into `out`: the audio track a video of the kind `path` names, encoded once, for
// encoder_concat to copy.
bool audio_encoder_start(const std::string& path, int rate, const std::string& out, Encoder& enc);
// Exit status of the encoder once its input is closed (128 + signal if one ended
// it), and its last line of errors in `why`.
int encoder_finish(Encoder& enc, std::string& why);
// Joins the parts a concat list names, without encoding again, with the music
// from `audio` (a WAV file, or a track of audio_encoder_start's when
// `audio_encoded`) and the chapters file, into `out` as a video of the kind
// `path` names. ffmpeg's status, with its last line of errors in `why`.
int encoder_concat(const std::string& path, const std::string& list, const std::string& audio, bool audio_encoded,
                   const std::string& chapters, const std::string& out, std::string& why);
// The video frames of a file and their rate ("60/1"), as ffprobe counts them;
// false with the reason.
bool video_frames(const std::string& file, long& frames, std::string& rate, std::string& why);
