// process.cpp: fork and exec, waitpid through interruptions, memory files.
#include "shell/process.h"

#include "shell/stop.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program on chosen descriptors, waits for it to end, and moves bytes through
// descriptors, memory files among them. A failed fork returns its negative pid, while a failed
// exec shows only later, as exit status 127 from process_ended. process_wait polls that function
// and passes a stop signal on to the child once.
pid_t process_start(std::vector<std::string> args, int in, int out, int err, const char* env)
{
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);   // gone before the line above
    // The copies dup2 makes lack close-on-exec, so a descriptor from memory_file lives on as a
    // standard stream.
    if (in >= 0) dup2(in, 0);
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    if (env) putenv((char*)env);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
}

bool process_ended(pid_t pid, bool block, int& status)
{
    int raw = 0;
    pid_t got = waitpid(pid, &raw, block ? 0 : WNOHANG);
    if (got == 0 || (got < 0 && errno == EINTR)) return false;
    // A child ended by a signal reports 128 plus its number: SIGTERM, 15, gives 143.
    if (got < 0)
        status = 127;
    else
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return true;
}

int process_wait(pid_t pid)
{
    int status = 0;
    bool passed_on = false;
    while (!process_ended(pid, false, status)) {
        if (demo_stop_signal() && !passed_on) {
            kill(pid, SIGTERM);
            passed_on = true;
        }
        usleep(20000);
    }
    return status;
}

int memory_file(const char* name)
{
    return memfd_create(name, MFD_CLOEXEC);
}

std::string memory_file_text(int fd)
{
    std::string text;
    char buf[4096];
    // Duplicated descriptors share one offset, so after writing it stands at the end and must go
    // back.
    if (fd < 0 || lseek(fd, 0, SEEK_SET) != 0) return text;
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, (size_t)n);
    return text;
}

std::string last_line(int fd)
{
    std::string text = memory_file_text(fd);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    size_t nl = text.find_last_of("\r\n");
    if (nl != std::string::npos) text = text.substr(nl + 1);
    // With "a\nquenvale: no room\n" the result is "no room".
    if (text.compare(0, 10, "quenvale: ") == 0) text = text.substr(10);
    return text;
}

bool write_all(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        // A write may take only part of the bytes; the loop goes on with the rest.
        n -= (size_t)w;
    }
    return true;
}
