// captions.cpp: caption keys and lettering. Every group and person named here is invented.
#include "render/captions.h"

const CaptionText caption_texts[CAPTION_COUNT] = {
    {"Lumen Arcana", "Lumen Arcana", 304, 50},        // group caption
    {"Tarvo", "Tarvo - code", 304, 50},               // member 1
    {"Ilmeri", "Ilmeri - music", 204, 50},            // member 2
    {"Vesku", "Vesku", 112, 60},                      // member 3
    {"\"Quenvale\"", "\"Quenvale\"", 304, 50},        // title, with its quotes
    {"Halcyon Drift", "Halcyon Drift", 304, 50},      // greetings 1..18 (keys at most 15 bytes)
    {"Moxie", "Moxie", 304, 50},
    {"Orbital Kiln", "Orbital Kiln", 304, 50},
    {"Brackenfall", "Brackenfall", 304, 50},
    {"Cinder Owls", "Cinder Owls", 304, 50},
    {"Neon Quarry", "Neon Quarry", 304, 50},
    {"Velvet Static", "Velvet Static", 304, 50},
    {"Pixelmoor", "Pixelmoor", 304, 50},
    {"Tundra Loop", "Tundra Loop", 304, 50},
    {"Marrowbyte", "Marrowbyte", 304, 50},
    {"Solstice Crew", "Solstice Crew", 304, 50},
    {"Quartzlight", "Quartzlight", 304, 50},
    {"Driftwood FM", "Driftwood FM", 304, 50},
    {"Hollow Sun", "Hollow Sun", 304, 50},
    {"Ferrous Bloom", "Ferrous Bloom", 304, 50},
    {"Gloam Sector", "Gloam Sector", 304, 50},
    {"Kelp Engine", "Kelp Engine", 304, 50},
    {"Amberwake", "Amberwake", 304, 50},
};
