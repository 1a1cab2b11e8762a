// output_file.cpp: temporary names beside the final ones, the checks made before
// drawing, and the folders an output needs.
#include "shell/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Takes an output from a check made ahead of the work, through a hidden temporary name in the same
// folder, to a rename over the final name. The steps share no state: the caller keeps the name
// output_temp gives and hands it to output_commit. Failures come back as false with a line of
// text, mostly worded from errno, and a failed step clears away what it had made.
std::string folder_of(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string beside(const std::string& path, const char* what)
{
    size_t slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // The slash stays with the folder part: "a/b.png" with ".partial" gives "a/.b.png.partial",
    // and a bare "b.png" gives ".b.png.partial". Sharing the folder keeps the later rename within
    // one directory.
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + name + what;
}

// `path` with a symbolic link resolved, so that the rename replaces the file it names.
static std::string resolved(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = realpath(path.c_str(), nullptr);
    // A link to nothing has no real path, so its own name is kept.
    std::string r = real ? real : path;
    std::free(real);
    return r;
}

std::string output_temp(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return path;
    return beside(resolved(path), ".partial");
}

bool output_commit(const std::string& temp, const std::string& path, std::string& error)
{
    if (temp == path) return true;
    if (std::rename(temp.c_str(), resolved(path).c_str()) == 0) return true;
    // Read before the remove below, which may overwrite errno.
    error = std::strerror(errno);
    std::remove(temp.c_str());
    return false;
}

bool output_check(const std::string& path, const std::string& longest, std::string& error)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            error = path + ": is a folder, not a file name";
            return false;
        }
        if (!S_ISREG(st.st_mode)) return true;   // a device or a pipe is written as it is
    }
    std::string dir = folder_of(path);
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = path + ": no such folder (" + dir + ")";
        return false;
    }
    if (access(dir.c_str(), W_OK) != 0) {
        error = path + ": cannot write into its folder (" + dir + ")";
        return false;
    }
    // The final name and the longest temporary one must both fit the file system.
    for (const std::string& name : {resolved(path), longest}) {
        // A name that already exists plainly fits, and its file must stay untouched.
        if (stat(name.c_str(), &st) == 0) continue;
        // O_EXCL ensures that the file unlinked below is one made here, not one that appeared
        // since the stat.
        int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) {
            error = path + ": " + std::strerror(errno);
            return false;
        }
        close(fd);
        unlink(name.c_str());
    }
    return true;
}

void remove_files(const std::vector<std::string>& files)
{
    for (const std::string& f : files)
        if (!f.empty()) std::remove(f.c_str());
}

bool make_folders(const std::string& dir, std::vector<std::string>& made, std::string& error)
{
    size_t end = 0;
    bool ok = true;
    while (ok && end != std::string::npos) {
        // Starting one past the last slash steps over a leading one: "/a/b" tries "/a", then
        // "/a/b" when no slash is left.
        end = dir.find('/', end + 1);
        std::string part = dir.substr(0, end);
        if (mkdir(part.c_str(), 0777) == 0)
            made.push_back(part);
        else if (errno != EEXIST)
            ok = false;
    }
    struct stat st;
    // EEXIST is also what mkdir gives for a plain file, so the whole path is checked once more.
    if (ok && (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))) {
        errno = ENOTDIR;
        ok = false;
    }
    if (!ok) {
        error = dir + ": cannot make this folder (" + std::strerror(errno) + ")";
        // Innermost first, as rmdir takes only empty folders.
        for (auto f = made.rbegin(); f != made.rend(); ++f) rmdir(f->c_str());
        made.clear();
    }
    return ok;
}
