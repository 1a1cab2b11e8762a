// browser.cpp: finding the browser test bed and running it.
#include "support/browser.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

// Lets C++ tests use a headless browser: the two checks return the first missing requirement as
// text, or an empty string, and run_browser() starts the node script through run_program() and
// hands back its output.
static const std::string WEB_TESTS = std::string(QUENVALE_SOURCE_DIR) + "/tests/web";

static bool exists(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

static std::string chromium()
{
    // A CHROMIUM variable that is set but empty counts as unset.
    const char* set = std::getenv("CHROMIUM");
    return set && *set ? set : "/usr/bin/chromium";
}

std::string browser_missing()
{
    // The shell prints where it found node, or nothing, so empty output means it is absent.
    if (command_output("command -v node").empty()) return "node is not installed";
    if (access(chromium().c_str(), X_OK) != 0) return "Chromium is not installed (" + chromium() + ")";
    if (!exists(WEB_TESTS + "/node_modules/playwright-core"))
        return "the browser test bed is not installed (cd tests/web && npm ci)";
    return "";
}

std::string web_page_dir()
{
    return std::string(QUENVALE_SOURCE_DIR) + "/build-web";
}

std::string web_page_missing()
{
    std::string why = browser_missing();
    if (!why.empty()) return why;
    if (!exists(web_page_dir() + "/quenvale.wasm") || !exists(web_page_dir() + "/index.html"))
        return "the web page is not built (./web.sh build; emscripten installed?)";
    return "";
}

RunResult run_browser(const std::vector<std::string>& args, double timeout, std::string* out)
{
    // start_program() sends stdout to /dev/null, so the shell redirects it to a file named in the
    // environment. The script path becomes $0 and the arguments "$@", quoted so that spaces
    // survive. With exec, node takes over the shell's process id, and the kill on timeout reaches
    // node itself.
    std::vector<std::string> argv = {"/bin/sh", "-c", "exec node \"$0\" \"$@\" > \"$QUENVALE_BROWSER_OUT\"",
                                     WEB_TESTS + "/browser.mjs"};
    argv.insert(argv.end(), args.begin(), args.end());
    char path[] = "/tmp/quenvale-browser-XXXXXX";
    int fd = mkstemp(path);
    // Only the unique name is needed; the shell opens the file again for writing.
    if (fd >= 0) close(fd);
    RunResult r = run_program(argv, timeout, {std::string("QUENVALE_BROWSER_OUT=") + path});
    if (out) {
        std::ifstream in(path);
        out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::remove(path);
    return r;
}
