// browser.h: the web page's test bed from C++ tests: headless Chromium driven by
// tests/web/browser.mjs (node and playwright-core).
#pragma once

#include "support/process.h"

#include <string>
#include <vector>

// Why the browser tests cannot run here ("" when they can): no node, no Chromium,
// or the test bed's packages not installed (tests/web: npm ci).
std::string browser_missing();
// Why the web page cannot be tested here ("" when it can): browser_missing(), or
// no page built in build-web/ (./web.sh build).
std::string web_page_missing();
// The web page's folder, build-web/ in the source tree.
std::string web_page_dir();
// Runs browser.mjs with the arguments, timeout in seconds; stdout goes to `out`.
RunResult run_browser(const std::vector<std::string>& args, double timeout, std::string* out = nullptr);
