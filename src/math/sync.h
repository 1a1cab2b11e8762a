// sync.h: one interval of absolute demo time, for events timed in milliseconds.
#pragma once

class Sync {
public:
    unsigned int start;   // ms of originalaika
    unsigned int end;     // ms of originalaika

    Sync(unsigned int start, unsigned int end);
    void set(unsigned int start, unsigned int end);
    float getVal(unsigned int now);   // 0 up to start, 1 from end on, linear between
};
