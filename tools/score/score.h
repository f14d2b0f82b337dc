// The show's score: parsing the text form (score.txt) into timed notes.
//
// Owns: the score record and its parser, and the one conversion from score
// positions to seconds and samples that the note tables and the music share.
// Depends on: the C++ standard library; the tools' file reader (score_load).
// Threads: any; no globals.
//
// Positions count thousandths of a tick ("milliticks") from beat 1 of bar 1,
// 480 ticks to the beat at 127 beats per minute, so one second holds exactly
// 1016 ticks and every time in the score is an exact fraction.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

const int64_t score_ticks_per_beat = 480;
const int64_t score_milli = 1000;  // milliticks per tick
const int64_t score_beats_per_bar = 4;
const int64_t score_ticks_per_second = 1016;  // 480 * 127 / 60
// The last bar a score may use: every note starts and ends within bars 1 to
// this, so that positions, lengths and sample frames stay far inside int64.
const int score_last_bar = 10000;

struct score_part {
    std::string name;
    std::string table;      // "piano", "drums", "jumpers" or empty: heard only
    int table_channel = 0;  // the channel its table rows carry
    int channel = 0;        // the synthesiser channel it plays on
    int program = 0;        // General MIDI program
    int bank = 0;
    bool drums = false;     // plays a drum kit (bank 128)
    int volume = 100, pan = 64, reverb = 40, chorus = 0;  // controller values 0..127
    std::string font;       // the soundfont it plays from by name; empty: the first
    int gain = 0;           // decibels on top of its volume, -40..12
    int width = 100;        // stereo width of its dry sound in percent, 0 (mono)..100
    int low_cut = 0;        // high-pass corner in hertz, 0: none
    int high_cut = 0;       // low-pass corner in hertz, 0: none
    int touch = 100;        // percent: the exponent of its velocity curve; under 100 soft notes speak louder
    int release = 100;      // its preset's release time in percent
};

struct score_note {
    int64_t start;   // milliticks
    int64_t length;  // milliticks, > 0
    int note;        // 0..127
    int velocity;    // 1..127
    int part;        // index into score::parts
    int line;        // source line, for messages and row comments
};

// A stretch of the form ("section 15-22 hook melody=jumpers"): its bars and
// the part that carries its tune, if one does. The music's report measures
// the form by these.
struct score_section {
    std::string name;
    int first_bar = 1, last_bar = 1;
    std::string melody;  // a part's name, or empty
};

struct score {
    std::vector<score_part> parts;
    std::vector<score_note> notes;  // in source order
    std::vector<score_section> sections;  // in source order, in bar order
};

// Parses a score text. On failure returns false with "line N: reason" in
// error; out is then incomplete.
bool score_parse(const std::string &text, score &out, std::string &error);

// Reads and parses a score file, which must be a regular file and hold at
// least one note; error as above ("PATH: line N: reason"), or the reason the
// file could not be read or holds no notes.
bool score_load(const std::string &path, score &out, std::string &error);

// The float32 nearest to the exact time in seconds of a position >= 0.
float score_seconds(int64_t milliticks);

// The sample frame nearest to the exact time of a position from 0 to the end
// of the last bar (score_last_bar).
int64_t score_sample(int64_t milliticks, int64_t sample_rate);

// The position of beat 1 of a bar (bar 1 at 0).
int64_t score_bar_start(int bar);

// "bar 22, beat 3+457": the position as the score would write it.
std::string score_position_text(int64_t milliticks);
