// entry.cpp: the process entry; SDL 1.2 on this platform leaves main to us.
#include "shell/main.h"

int main(int argc, char** argv)
{
    return SDL_main(argc, argv);
}
