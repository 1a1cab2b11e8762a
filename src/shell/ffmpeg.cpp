// ffmpeg.cpp: ffmpeg's and ffprobe's command lines, run through process.h.
#include "shell/ffmpeg.h"

#include "shell/process.h"

#include <cstdlib>
#include <sstream>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

static bool is_mp4(const std::string& path)
{
    return path.size() >= 4 && path.compare(path.size() - 4, 4, ".mp4") == 0;
}

// The encoder settings every video and every part shares, so parts join without
// encoding again. Preset veryfast at CRF 15 keeps a decoded frame at least as close
// to the drawn one as medium at CRF 18 does, for well under half the encoder's time
// (which at medium is as much as the drawing), at files about 40% larger.
static void video_codec(std::vector<std::string>& args)
{
    args.insert(args.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "15", "-pix_fmt", "yuv420p"});
}

// Why ffmpeg failed: its last line of errors, unless that line only says an
// output could not start ("Error initializing output stream 0:0 --"), when the
// line before it gives the reason (a full disk, say).
static std::string ffmpeg_reason(int err)
{
    std::istringstream text(memory_file_text(err));
    std::string line, last, before;
    while (std::getline(text, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.empty()) continue;
        before = last;
        last = line;
    }
    return last.rfind("Error initializing output stream", 0) == 0 && !before.empty() ? before : last;
}

// The audio codec of a video of the kind `path` names.
static void audio_codec(const std::string& path, std::vector<std::string>& args)
{
    if (is_mp4(path))
        args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    else
        args.insert(args.end(), {"-c:a", "flac"});
}

// The chapters and the container for a finished video; its audio is encoded
// here, or (`audio_encoded`) copied as it comes.
static void finish_args(const std::string& path, std::vector<std::string>& args, int chapters_input, bool audio_encoded)
{
    std::string c = std::to_string(chapters_input);
    args.insert(args.end(), {"-map_metadata", c, "-map_chapters", c});
    if (audio_encoded)
        args.insert(args.end(), {"-c:a", "copy"});
    else
        audio_codec(path, args);
    if (is_mp4(path))
        args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4"});
    else
        args.insert(args.end(), {"-f", "matroska"});
}

// Starts ffmpeg with `args`, its standard input a pipe whose end `enc` keeps.
static bool start_reading(std::vector<std::string>& args, Encoder& enc)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    enc.err = memory_file("ffmpeg errors");
    enc.pid = process_start(args, fds[0], -1, enc.err);
    close(fds[0]);
    if (enc.pid < 0) {
        close(fds[1]);
        return false;
    }
    enc.fd = fds[1];
    return true;
}

bool encoder_start(const std::string& path, int fps, int width, int height, const std::string& wav,
                   const std::string& chapters, const std::string& out, int threads, Encoder& enc)
{
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    std::vector<std::string> args = {
        "ffmpeg", "-hide_banner", "-loglevel", "error", "-y",
        "-f", "rawvideo", "-pix_fmt", "yuv420p", "-s", size, "-framerate", std::to_string(fps), "-i", "pipe:0",
    };
    if (wav.empty()) {
        video_codec(args);
        if (threads > 0) args.insert(args.end(), {"-threads", std::to_string(threads)});
        args.insert(args.end(), {"-an", "-f", is_mp4(path) ? "mp4" : "matroska"});
    } else {
        args.insert(args.end(), {"-i", wav, "-i", chapters, "-map", "0:v", "-map", "1:a"});
        video_codec(args);
        finish_args(path, args, 2, false);
    }
    args.push_back(out);
    return start_reading(args, enc);
}

bool audio_encoder_start(const std::string& path, int rate, const std::string& out, Encoder& enc)
{
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "s16le", "-ar",
                                     std::to_string(rate), "-ac", "2", "-i", "pipe:0"};
    audio_codec(path, args);
    args.insert(args.end(), {"-f", is_mp4(path) ? "mp4" : "matroska", out});
    return start_reading(args, enc);
}

int encoder_finish(Encoder& enc, std::string& why)
{
    if (enc.fd >= 0) close(enc.fd);
    enc.fd = -1;
    int status = enc.pid > 0 ? process_wait(enc.pid) : 127;
    why = ffmpeg_reason(enc.err);
    if (enc.err >= 0) close(enc.err);
    enc.err = -1;
    return status;
}

int encoder_concat(const std::string& path, const std::string& list, const std::string& audio, bool audio_encoded,
                   const std::string& chapters, const std::string& out, std::string& why)
{
    std::vector<std::string> args = {"ffmpeg", "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                     "-f", "concat", "-safe", "0", "-i", list, "-i", audio, "-i", chapters,
                                     "-map", "0:v", "-map", "1:a", "-c:v", "copy"};
    finish_args(path, args, 2, audio_encoded);
    args.push_back(out);
    int err = memory_file("ffmpeg errors");
    pid_t pid = process_start(args, -1, -1, err);
    int status = pid > 0 ? process_wait(pid) : 127;
    why = ffmpeg_reason(err);
    close(err);
    return status;
}

bool video_frames(const std::string& file, long& frames, std::string& rate, std::string& why)
{
    int out = memory_file("ffprobe output"), err = memory_file("ffprobe errors");
    pid_t pid = process_start({"ffprobe", "-v", "error", "-select_streams", "v:0", "-count_packets", "-show_entries",
                               "stream=r_frame_rate,nb_read_packets", "-of", "default=noprint_wrappers=1", file},
                              -1, out, err);
    int status = pid > 0 ? process_wait(pid) : 127;
    std::string text = memory_file_text(out);
    why = status == 127 ? "ffprobe could not be run" : last_line(err);
    close(out);
    close(err);
    size_t r = text.find("r_frame_rate="), n = text.find("nb_read_packets=");
    if (status != 0 || r == std::string::npos || n == std::string::npos) {
        if (why.empty()) why = "no video stream";
        return false;
    }
    rate = text.substr(r + 13, text.find('\n', r) - r - 13);
    frames = std::atol(text.c_str() + n + 16);
    return true;
}
