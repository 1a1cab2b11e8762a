// sound.cpp: the module player (libopenmpt) feeding SDL 1.2's audio thread.
#include "shell/sound.h"

#include "shell/build_info.h"
#include "shell/output_file.h"

#include <SDL.h>
#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

static openmpt_module* player = nullptr;   // loaded module; read by the audio thread only while the device is open
static bool device_open = false;           // SDL audio opened (paused until play)
static std::string chosen;                 // the --music file, or "" for music.xm or the built-in module

// Little-endian reads from a byte range whose bounds the caller has checked.
static uint16_t le16(const unsigned char* p) { return (uint16_t)(p[0] | p[1] << 8); }
static uint32_t le32(const unsigned char* p) { return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24; }

std::string xm_problem(const void* data, size_t size)
{
    const unsigned char* b = (const unsigned char*)data;
    if (size == 0) return "empty file";
    if (size < 17 || std::memcmp(b, "Extended Module: ", 17) != 0) return "not an XM module";
    // Fixed header: 60 bytes, then a block whose length is stored at offset 60.
    const uint64_t n = size;
    auto truncated = [&](uint64_t needed) {
        return "truncated (" + std::to_string(n) + " of at least " + std::to_string(needed) + " bytes)";
    };
    if (n < 80) return truncated(80);
    uint64_t header = le32(b + 60);
    unsigned channels = le16(b + 68), patterns = le16(b + 70), instruments = le16(b + 72);
    if (header < 20 || channels == 0 || channels > 256 || patterns > 256 || instruments > 256) return "corrupt header";
    uint64_t pos = 60 + header;
    if (pos > n) return truncated(pos);
    for (unsigned i = 0; i < patterns; i++) {
        if (pos + 9 > n) return truncated(pos + 9);
        uint64_t length = le32(b + pos);
        unsigned rows = le16(b + pos + 5);
        if (length < 9 || rows == 0 || rows > 256) return "corrupt pattern " + std::to_string(i);
        pos += length + le16(b + pos + 7);
        if (pos > n) return truncated(pos);
    }
    for (unsigned i = 0; i < instruments; i++) {
        if (pos + 29 > n) return truncated(pos + 29);
        uint64_t length = le32(b + pos);
        unsigned samples = le16(b + pos + 27);
        if (length < 29 || samples > 16) return "corrupt instrument " + std::to_string(i + 1);
        if (samples == 0) {
            pos += length;
            continue;
        }
        if (pos + 33 > n) return truncated(pos + 33);
        uint64_t sample_header = le32(b + pos + 29);
        if (sample_header < 40) return "corrupt instrument " + std::to_string(i + 1);
        uint64_t headers = pos + length, data_bytes = 0;
        for (unsigned s = 0; s < samples; s++) {
            uint64_t h = headers + s * sample_header;
            if (h + 4 > n) return truncated(h + 4);
            data_bytes += le32(b + h);
        }
        pos = headers + samples * sample_header + data_bytes;
        if (pos > n) return truncated(pos);
    }
    return "";
}

// Reads the whole file unless it is missing, not a plain file, empty or too large.
static bool read_music(const char* path, std::vector<unsigned char>& bytes, std::string& why)
{
    // Non-blocking, so a named pipe nobody writes to is refused instead of waited on.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = errno == ENOENT ? "not found" : std::strerror(errno);
        return false;
    }
    struct stat st;
    bool ok = false;
    if (fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (st.st_size == 0) {
        why = "empty file";
    } else if (st.st_size > MUSIC_MAX_BYTES) {
        why = "too large (" + std::to_string((long long)st.st_size) + " bytes; the limit is 64 MiB)";
    } else {
        bytes.resize((size_t)st.st_size);
        size_t got = 0;
        while (got < bytes.size()) {
            ssize_t r = read(fd, bytes.data() + got, bytes.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break;
            got += (size_t)r;
        }
        ok = got == bytes.size();
        if (!ok) why = "read failed";
    }
    close(fd);
    return ok;
}

// Audio thread: the next frames of the module, silence once it has ended.
static void fill_audio(void*, Uint8* stream, int len)
{
    size_t frames = (size_t)len / (2 * sizeof(int16_t));
    size_t got = openmpt_module_read_interleaved_stereo(player, MUSIC_RATE, frames, (int16_t*)stream);
    if (got < frames) std::memset(stream + got * 2 * sizeof(int16_t), 0, (frames - got) * 2 * sizeof(int16_t));
}

// Silences fd 2 while alive: the drivers SDL probes (ALSA above all) print
// their own complaints, and a failure here is to cost exactly one line.
struct QuietStderr {
    int saved = dup(2);
    QuietStderr()
    {
        int null = open("/dev/null", O_WRONLY);
        if (saved >= 0 && null >= 0) dup2(null, 2);
        if (null >= 0) close(null);
    }
    ~QuietStderr()
    {
        if (saved >= 0) {
            dup2(saved, 2);
            close(saved);
        }
    }
};

static void no_music(const std::string& why)
{
    std::fprintf(stderr, "quenvale: %s: %s; playing without music\n", music_name().c_str(), why.c_str());
}

void music_choose(const std::string& file)
{
    chosen = file;
}

// music.xm counts as there when its name is, even as a directory or a link to
// nowhere: the user put it there, so it is the one that plays or is reported.
static bool music_file_there()
{
    struct stat st;
    return lstat(MUSIC_FILE, &st) == 0 || errno != ENOENT;
}

std::string music_name()
{
    if (!chosen.empty()) return chosen;
    return music_file_there() ? MUSIC_FILE : "the built-in music";
}

// Loads the module music_name() says for playing once: null with the reason in
// `why` if the file is missing, unusable or not a sound module.
static openmpt_module* music_load(std::string& why)
{
    std::vector<unsigned char> file;
    const unsigned char* data;
    size_t size;
    if (!chosen.empty() || music_file_there()) {
        if (!read_music(chosen.empty() ? MUSIC_FILE : chosen.c_str(), file, why)) return nullptr;
        data = file.data();
        size = file.size();
    } else {
        data = music_builtin(size);
    }
    why = xm_problem(data, size);
    if (!why.empty()) return nullptr;
    int error = 0;
    const char* message = nullptr;
    openmpt_module* mod = openmpt_module_create_from_memory2(data, size, openmpt_log_func_silent, nullptr,
                                                             openmpt_error_func_store, nullptr, &error, &message, nullptr);
    if (!mod) why = std::string("corrupt (") + (message && *message ? message : "the player cannot load it") + ")";
    openmpt_free_string(message);
    if (mod) openmpt_module_set_repeat_count(mod, 0);   // play once, then silence
    return mod;
}

// Places the module exactly start_ms in, as heard at `rate` frames per second.
static void music_seek(openmpt_module* mod, int start_ms, int rate)
{
    // The player seeks to the start of a row, the next one after the time
    // asked for: seek back until the row starts before start_ms, then render
    // and drop the frames in between so that sound and picture agree.
    openmpt_module_ctl_set_boolean(mod, "seek.sync_samples", 1);   // notes struck before start_ms sound on
    double target = start_ms / 1000.0;
    double at = openmpt_module_set_position_seconds(mod, target);
    for (double back = 0.25; at > target && back < 2 * target + 1; back *= 2)
        at = openmpt_module_set_position_seconds(mod, std::max(0.0, target - back));
    long skip = at < target ? std::lround((target - at) * rate) : 0;
    int16_t scratch[2 * 1024];
    while (skip > 0) {
        size_t n = openmpt_module_read_interleaved_stereo(mod, rate, (size_t)std::min(skip, 1024L), scratch);
        if (!n) break;
        skip -= (long)n;
    }
}

bool music_check(std::string& why)
{
    openmpt_module* mod = music_load(why);
    if (!mod) return false;
    openmpt_module_destroy(mod);
    return true;
}

bool music_render(int start_ms, int rate, long frames, short* out, std::string& why)
{
    std::memset(out, 0, sizeof(short) * 2 * (size_t)frames);
    openmpt_module* mod = music_load(why);
    if (!mod) return false;
    openmpt_module_ctl_set_integer(mod, "dither", 0);   // the default dither is random: captures would differ
    music_seek(mod, start_ms, rate);
    long done = 0;
    while (done < frames) {
        size_t chunk = (size_t)std::min(frames - done, 4096L);
        size_t got = openmpt_module_read_interleaved_stereo(mod, rate, chunk, out + 2 * done);
        if (got == 0) break;   // the module ended: the rest stays silent
        done += (long)got;
    }
    openmpt_module_destroy(mod);
    return true;
}

bool write_wav(const std::string& path, const short* samples, long frames, int rate, std::string& error)
{
    std::string temp = output_temp(path);
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    auto u32 = [&](unsigned v) { unsigned char b[4] = {(unsigned char)v, (unsigned char)(v >> 8), (unsigned char)(v >> 16), (unsigned char)(v >> 24)}; std::fwrite(b, 1, 4, f); };
    auto u16 = [&](unsigned v) { unsigned char b[2] = {(unsigned char)v, (unsigned char)(v >> 8)}; std::fwrite(b, 1, 2, f); };
    unsigned data_bytes = (unsigned)(frames * 4);
    std::fwrite("RIFF", 1, 4, f);
    u32(36 + data_bytes);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);                   // PCM
    u16(2);                   // stereo
    u32((unsigned)rate);
    u32((unsigned)rate * 4);  // bytes per second
    u16(4);                   // bytes per sample frame
    u16(16);                  // bits
    std::fwrite("data", 1, 4, f);
    u32(data_bytes);
    std::fwrite(samples, 4, (size_t)frames, f);   // little-endian host
    bool ok = !std::ferror(f);
    int why = errno;
    if (std::fclose(f) != 0) {
        ok = false;
        why = errno;
    }
    if (!ok) {
        error = std::strerror(why);
        std::remove(temp.c_str());
        return false;
    }
    return output_commit(temp, path, error);
}

bool Sound::init()
{
    player = nullptr;
    device_open = false;

    std::string why;
    player = music_load(why);
    if (!player) {
        no_music(why);
        return true;
    }

    // The device opens paused: the thread runs but leaves the module alone until play().
    SDL_AudioSpec want;
    std::memset(&want, 0, sizeof want);
    want.freq = MUSIC_RATE;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = MUSIC_BUFFER_FRAMES;
    want.callback = fill_audio;
    bool opened;
    {
        QuietStderr quiet;
        opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && SDL_OpenAudio(&want, nullptr) == 0;
    }
    if (!opened) {
        std::fprintf(stderr, "quenvale: no audio device (%s); playing without music\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        openmpt_module_destroy(player);
        player = nullptr;
        return true;
    }
    device_open = true;
    return true;
}

void Sound::play(int start_ms)
{
    if (!device_open) return;
    SDL_LockAudio();
    music_seek(player, start_ms, MUSIC_RATE);
    SDL_UnlockAudio();
    SDL_PauseAudio(0);
}

void Sound::seek(int ms)
{
    if (!device_open) return;
    SDL_LockAudio();
    music_seek(player, ms, MUSIC_RATE);
    SDL_UnlockAudio();
}

void Sound::pause(bool paused)
{
    if (device_open) SDL_PauseAudio(paused ? 1 : 0);
}

void Sound::release()
{
    // The device goes first: once SDL_CloseAudio returns the thread is gone
    // and can no longer read the module.
    if (device_open) {
        SDL_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        device_open = false;
    }
    if (player) {
        openmpt_module_destroy(player);
        player = nullptr;
    }
}
