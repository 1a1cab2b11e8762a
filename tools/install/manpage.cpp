// manpage.cpp: the manual page, quenvale.6, made from what the program says
// with --help and --version, so the two never disagree.
//   manpage PROGRAM "SUMMARY" OUT.6
// --help's shape: a usage line, a paragraph of description, a block of
// "  --option ARG   text" lines (text continued on indented lines), then
// paragraphs; one that opens "Heading: text" becomes a section of its own.
#include <cstdio>
#include <string>
#include <vector>

namespace {

// What `command` writes on its standard output, or "" when it fails.
std::string output_of(const std::string& command)
{
    std::string text;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) text.append(buf, n);
    return pclose(p) == 0 ? text : std::string();
}

// Text as roff reads it literally: backslashes and minus signs escaped, no line
// opening with a control character.
std::string roff(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
    return out;
}

// "--frame MS --out F": options bold, their arguments italic.
std::string option_words(const std::string& words)
{
    std::string out;
    size_t i = 0;
    while (i < words.size()) {
        size_t end = words.find(' ', i);
        std::string w = words.substr(i, end == std::string::npos ? std::string::npos : end - i);
        if (!out.empty()) out += " ";
        out += (w[0] == '-' ? "\\fB" : "\\fI") + roff(w) + "\\fR";
        i = end == std::string::npos ? words.size() : end + 1;
    }
    return out;
}

std::string upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return s;
}

std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: manpage PROGRAM SUMMARY OUT.6\n");
        return 2;
    }
    std::string program = argv[1];
    std::string help = output_of("'" + program + "' --help"), version = output_of("'" + program + "' --version");
    if (help.empty() || version.empty()) {
        std::fprintf(stderr, "manpage: %s gave no --help or --version\n", program.c_str());
        return 1;
    }
    while (!version.empty() && version.back() == '\n') version.pop_back();

    std::vector<std::string> lines;
    for (size_t i = 0; i < help.size();) {
        size_t nl = help.find('\n', i);
        lines.push_back(help.substr(i, nl == std::string::npos ? std::string::npos : nl - i));
        i = nl == std::string::npos ? help.size() : nl + 1;
    }
    // Paragraphs: runs of lines between blank ones.
    std::vector<std::vector<std::string>> paragraphs(1);
    for (const std::string& l : lines) {
        if (trim(l).empty()) {
            if (!paragraphs.back().empty()) paragraphs.emplace_back();
        } else {
            paragraphs.back().push_back(l);
        }
    }
    if (paragraphs.back().empty()) paragraphs.pop_back();
    const std::string usage = "usage: ";
    if (paragraphs.empty() || paragraphs[0][0].rfind(usage, 0) != 0) {
        std::fprintf(stderr, "manpage: %s --help does not open with \"usage: \"\n", program.c_str());
        return 1;
    }

    std::string description, options, sections;
    std::string synopsis = paragraphs[0][0].substr(usage.size());
    std::vector<std::string> first(paragraphs[0].begin() + 1, paragraphs[0].end());
    auto text_of = [](const std::vector<std::string>& ls, size_t from) {
        std::string t;
        for (size_t i = from; i < ls.size(); i++) t += (t.empty() ? "" : " ") + trim(ls[i]);
        return t;
    };
    if (!first.empty()) description += roff(text_of(first, 0)) + "\n";
    for (size_t p = 1; p < paragraphs.size(); p++) {
        const std::vector<std::string>& para = paragraphs[p];
        if (para[0].rfind("  -", 0) == 0) {
            for (const std::string& l : para) {
                std::string t = trim(l);
                if (l.rfind("  -", 0) == 0) {
                    size_t gap = t.find("  ");
                    options += ".TP\n" + option_words(t.substr(0, gap)) + "\n";
                    if (gap != std::string::npos) options += roff(trim(t.substr(gap))) + "\n";
                } else {
                    options += roff(t) + "\n";
                }
            }
            continue;
        }
        size_t colon = para[0].find(": ");
        if (colon != std::string::npos && colon < 30) {
            sections += ".SH " + upper(para[0].substr(0, colon)) + "\n" +
                        roff(trim(para[0].substr(colon + 2)) + " " + text_of(para, 1)) + "\n";
        } else {
            description += ".PP\n" + roff(text_of(para, 0)) + "\n";
        }
    }

    std::string name = program.substr(program.find_last_of('/') + 1);
    std::string page = ".\\\" " + name + ".6: made from " + name + " --help when the program was built.\n";
    page += ".TH " + upper(name) + " 6 \"\" \"" + roff(version) + "\" \"Games Manual\"\n";
    page += ".SH NAME\n" + roff(name) + " \\- " + roff(argv[2]) + "\n";
    page += ".SH SYNOPSIS\n.B " + roff(name) + "\n" + roff(trim(synopsis.substr(name.size()))) + "\n";
    page += ".SH DESCRIPTION\n" + description;
    if (!options.empty()) page += ".SH OPTIONS\n" + options;
    page += sections;

    FILE* f = std::fopen(argv[3], "w");
    if (!f || std::fputs(page.c_str(), f) < 0 || std::fclose(f) != 0) {
        std::fprintf(stderr, "manpage: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
