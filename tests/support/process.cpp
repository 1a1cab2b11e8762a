// process.cpp: fork/exec with a timeout, and a minimal X11 client for the window tests.
#include "support/process.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Runs programs under test and acts as a small X11 client towards their windows. start_program()
// forks with stderr going to a temporary file, and wait_program() polls for the end, kills on
// timeout and collects that file. The window functions share one X connection: find_window() gives
// the id that the size, picture, key and close functions take. Timeouts use this monotonic clock,
// so changes to the system time do not affect them.
static double now_seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Child start_program(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& cwd)
{
    Child c;
    char tmpl[] = "/tmp/quenvale-stderr-XXXXXX";
    // Created before the fork, so that the parent knows the path and the child inherits the open
    // descriptor.
    int fd = mkstemp(tmpl);
    c.err_path = tmpl;
    c.pid = fork();
    if (c.pid == 0) {
        dup2(fd, 2);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        for (const std::string& e : env) {
            size_t eq = e.find('=');
            std::string name = e.substr(0, eq), value = e.substr(eq + 1);
            // "NAME=" removes the variable from the child's environment; "NAME=value" sets it.
            if (value.empty())
                unsetenv(name.c_str());
            else
                setenv(name.c_str(), value.c_str(), 1);
        }
        // _exit() skips the exit handlers and stdio buffers copied from the test process. Code 126
        // means the folder could not be entered, 127 that the program could not be started.
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        // execv() does not search PATH, so argv[0] has to be a path. It returns only on failure.
        execv(args[0], args.data());
        _exit(127);
    }
    close(fd);
    return c;
}

RunResult wait_program(Child& c, double timeout)
{
    RunResult r;
    double t0 = now_seconds();
    int status = 0;
    bool done = false;
    while (!done) {
        // WNOHANG returns at once while the child runs, which leaves room for the timeout check.
        pid_t p = waitpid(c.pid, &status, WNOHANG);
        if (p == c.pid) {
            done = true;
            break;
        }
        if (now_seconds() - t0 > timeout) {
            kill(c.pid, SIGKILL);
            // Collects the killed child so that no zombie remains. done stays false, so r.status
            // keeps its default value.
            waitpid(c.pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    r.seconds = now_seconds() - t0;
    // A death by signal is reported as a shell does it: SIGSEGV (11) gives 139.
    if (done) r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    std::ifstream in(c.err_path);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    // The file is gone after this, so wait for each child only once.
    unlink(c.err_path.c_str());
    return r;
}

RunResult run_program(const std::vector<std::string>& argv, double timeout, const std::vector<std::string>& env,
                      const std::string& cwd)
{
    Child c = start_program(argv, env, cwd);
    return wait_program(c, timeout);
}

// Windows of programs that just ended vanish while the tree is walked: ignore
// the errors that causes instead of letting Xlib end the test.
static int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

static Display* display()
{
    // The handler is installed before the connection opens, and both happen once per process. The
    // result is null when there is no display.
    static Display* d = (XSetErrorHandler(ignore_x_error), XOpenDisplay(nullptr));
    return d;
}

// The _NET_WM_PID of a window, or -1.
static long window_pid(Display* d, Window w)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success && data) {
        // Xlib returns 32-bit properties as an array of longs, even where a long has 64 bits.
        if (count == 1 && format == 32) pid = (long)*(unsigned long*)data;
        XFree(data);
    }
    return pid;
}

// Depth-first search from w. Title and process id must both match, so a window with the same title
// from another program is passed over.
static Window search(Display* d, Window w, const char* title, int pid)
{
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) {
        bool match = std::strcmp(name, title) == 0 && window_pid(d, w) == pid;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *children = nullptr;
    unsigned int n = 0;
    Window found = 0;
    if (XQueryTree(d, w, &root, &parent, &children, &n)) {
        for (unsigned int i = 0; i < n && !found; i++) found = search(d, children[i], title, pid);
        if (children) XFree(children);
    }
    return found;
}

unsigned long find_window(const char* title, int pid, double timeout)
{
    Display* d = display();
    if (!d) return 0;
    double t0 = now_seconds();
    // The window may appear some time after the program starts, so the tree is searched again
    // every 50 ms; 0 means that it did not show up in time.
    while (now_seconds() - t0 < timeout) {
        Window w = search(d, DefaultRootWindow(d), title, pid);
        if (w) return w;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

void window_size(unsigned long window, int& width, int& height)
{
    XWindowAttributes a;
    XGetWindowAttributes(display(), window, &a);
    width = a.width;
    height = a.height;
}

bool wait_for_picture(unsigned long window, double timeout)
{
    Display* d = display();
    double t0 = now_seconds();
    while (now_seconds() - t0 < timeout) {
        int w = 0, h = 0;
        window_size(window, w, h);
        XImage* img = XGetImage(d, window, 0, 0, w, h, AllPlanes, ZPixmap);
        bool drawn = false;
        // A window counts as drawn once a sampled pixel is not white; every second pixel in both
        // directions is looked at. If no image could be read, the loop is skipped and the next
        // round tries again.
        for (int y = 0; img && y < h && !drawn; y += 2)
            for (int x = 0; x < w && !drawn; x += 2) drawn = (XGetPixel(img, x, y) & 0xFFFFFF) != 0xFFFFFF;
        if (img) XDestroyImage(img);
        if (drawn) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string command_output(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    char buf[512];
    while (p && fgets(buf, sizeof buf, p)) out += buf;
    if (p) pclose(p);
    return out;
}

bool window_picture(unsigned long window, Picture& out)
{
    Display* d = display();
    int w = 0, h = 0;
    window_size(window, w, h);
    XImage* img = XGetImage(d, window, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!img) return false;
    out.width = w;
    out.height = h;
    out.rgb.resize((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            // The shifts take the pixel as 8 bits each of red, green and blue, with red highest.
            unsigned long p = XGetPixel(img, x, y);
            unsigned char* o = &out.rgb[((size_t)y * w + x) * 3];
            o[0] = (p >> 16) & 0xFF;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
        }
    XDestroyImage(img);
    return true;
}

void screen_size(int& width, int& height)
{
    Display* d = display();
    width = DisplayWidth(d, DefaultScreen(d));
    height = DisplayHeight(d, DefaultScreen(d));
}

void send_key(unsigned long window, unsigned int keysym)
{
    Display* d = display();
    XKeyEvent e;
    std::memset(&e, 0, sizeof e);
    e.display = d;
    e.window = window;
    e.root = DefaultRootWindow(d);
    e.same_screen = True;
    // Key events carry keycodes, so the keysym is translated through the server's current keyboard
    // mapping.
    e.keycode = XKeysymToKeycode(d, keysym);
    e.type = KeyPress;
    XSendEvent(d, window, True, KeyPressMask, (XEvent*)&e);
    e.type = KeyRelease;
    XSendEvent(d, window, True, KeyReleaseMask, (XEvent*)&e);
    // XSendEvent() only queues the request, and no reply is awaited here that would push it out.
    XFlush(d);
}

void send_close(unsigned long window)
{
    Display* d = display();
    XEvent e;
    std::memset(&e, 0, sizeof e);
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    // The same message a window manager sends when the close button is pressed, so the program can
    // shut down by itself instead of being killed.
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XFlush(d);
}
