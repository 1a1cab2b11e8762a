// sync.cpp: Sync, the clamped ramp over an absolute time interval.
#include "math/sync.h"

#include "math/stuff.h"

Sync::Sync(unsigned int s, unsigned int e)
{
    set(s, e);
}

void Sync::set(unsigned int s, unsigned int e)
{
    start = s;
    end = e;
}

float Sync::getVal(unsigned int now)
{
    return calcPosInt((int)now, (int)start, (int)end);
}
