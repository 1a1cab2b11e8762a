// captions.cpp: caption keys and lettering. Every group and person named here is invented.
#include "render/captions.h"

const CaptionText caption_texts[CAPTION_COUNT] = {
    {"Lumen Arcana", "Lumen Arcana"},     // group caption
    {"Tarvo", "Tarvo - code"},            // member 1
    {"Ilmeri", "Ilmeri - music"},         // member 2
    {"Vesku", "Vesku"},                   // member 3
    {"\"Quenvale\"", "\"Quenvale\""},     // title, with its quotes
    {"Halcyon Drift", "Halcyon Drift"},   // greetings 1..18 (keys at most 15 bytes)
    {"Moxie", "Moxie"},
    {"Orbital Kiln", "Orbital Kiln"},
    {"Brackenfall", "Brackenfall"},
    {"Cinder Owls", "Cinder Owls"},
    {"Neon Quarry", "Neon Quarry"},
    {"Velvet Static", "Velvet Static"},
    {"Pixelmoor", "Pixelmoor"},
    {"Tundra Loop", "Tundra Loop"},
    {"Marrowbyte", "Marrowbyte"},
    {"Solstice Crew", "Solstice Crew"},
    {"Quartzlight", "Quartzlight"},
    {"Driftwood FM", "Driftwood FM"},
    {"Hollow Sun", "Hollow Sun"},
    {"Ferrous Bloom", "Ferrous Bloom"},
    {"Gloam Sector", "Gloam Sector"},
    {"Kelp Engine", "Kelp Engine"},
    {"Amberwake", "Amberwake"},
};
