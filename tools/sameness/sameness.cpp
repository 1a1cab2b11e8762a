// sameness: prints the visual-sameness measure (tests/support/sameness.h) of two
// PNG pictures and whether they look the same at each tolerance.
//   sameness [--other] [--halve] A.png B.png
// --other: the exit status follows the other-rasteriser limits instead of the
// same-rasteriser ones. --halve: A is first made half as large by 2x2 means (a
// picture drawn at twice the size against the default one).
// Exit status 0 when they look the same, 1 when not, 2 on a bad argument or file.
#include "support/picture.h"
#include "support/sameness.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    bool other = false, halve = false, bad = false;
    std::vector<std::string> files;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--other")
            other = true;
        else if (a == "--halve")
            halve = true;
        else if (a.rfind("--", 0) == 0)
            bad = true;
        else
            files.push_back(a);
    }
    if (bad || files.size() != 2) {
        std::fprintf(stderr, "usage: sameness [--other] [--halve] A.png B.png\n");
        return 2;
    }
    Picture a, b;
    for (int k = 0; k < 2; k++)
        if (!read_picture(files[k], k ? b : a)) {
            std::fprintf(stderr, "sameness: cannot read %s as a PNG\n", files[k].c_str());
            return 2;
        }
    if (halve) a = box_down(a, 2);
    Sameness s = compare_pictures(a, b);
    bool same = looks_same(s, Tolerance::same_rasteriser), across = looks_same(s, Tolerance::other_rasteriser);
    std::printf("%s; same rasteriser: %s, other rasteriser: %s\n", summary(s).c_str(), same ? "looks the same" : "differs",
                across ? "looks the same" : "differs");
    return (other ? across : same) ? 0 : 1;
}
