// output_file.h: files written under a temporary name beside their final one and
// renamed into place only when complete, so that a final name never holds half a file.
#pragma once

#include <string>
#include <vector>

// The folder a file path lives in ("." for a bare name).
std::string folder_of(const std::string& path);
// FOLDER/.NAME + what: a temporary or helper file beside `path`, hidden by its dot.
std::string beside(const std::string& path, const char* what);
// Where a file meant for `path` is written: its temporary name, or `path` itself
// when that is a device or a pipe (a rename would replace the node, and there is
// no half file to hide). Through a symbolic link, beside the file it names.
std::string output_temp(const std::string& path);
// Puts the finished temporary file in place (nothing when it is `path` itself);
// false with the system's reason, the temporary file removed.
bool output_commit(const std::string& temp, const std::string& path, std::string& error);
// Before anything is drawn: `path` can become a file, and so can `longest`, the
// longest temporary name the run will use beside it (found by making and removing
// it). False with a one-line reason naming `path`.
bool output_check(const std::string& path, const std::string& longest, std::string& error);
// Removes the files named; empty names are skipped.
void remove_files(const std::vector<std::string>& files);
// Makes the folder `dir` and whichever of its parents are missing, noting them in
// `made`, outermost first. When one cannot be made, removes those it made and
// gives the reason.
bool make_folders(const std::string& dir, std::vector<std::string>& made, std::string& error);
