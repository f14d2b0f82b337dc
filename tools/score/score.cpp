// The score parser and the position-to-time conversion (see score.h).
//
// Owns: nothing beyond one parse's working state.
// Depends on: the C++ standard library, the tools' file reader.
// Threads: any.
//
// The text is read line by line; "#" starts a comment. A parse keeps the
// current part, the current bar, the chord chart and the motifs defined so
// far; an event line becomes notes at once, a motif becomes notes where it is
// played, with its chord tones taken from the chart at each note's position.
#include "score.h"

#include "file_out.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

namespace {

const int64_t milli_per_beat = score_ticks_per_beat * score_milli;
const int64_t milli_per_bar = milli_per_beat * score_beats_per_bar;
const int64_t milli_end = score_last_bar * milli_per_bar;  // the end of the last bar

struct parse_error {
    std::string reason;
};

[[noreturn]] void fail(const std::string &reason) { throw parse_error{reason}; }

// A span of the score (a length, a nudge) no longer than the whole score.
void check_span(int64_t milliticks, const char *what, const std::string &text)
{
    if (milliticks > milli_end)
        fail(std::string(what) + " \"" + text + "\" is longer than the score's " + std::to_string(score_last_bar) +
             " bars");
}

// Where a note ends (or a run reaches), at the latest the end of the last bar.
void check_end(int64_t milliticks)
{
    if (milliticks > milli_end)
        fail("a note past the end of bar " + std::to_string(score_last_bar));
}

// ---- numbers ----

// A non-negative decimal as an exact fraction value / 10^digits.
struct decimal {
    int64_t value = 0;
    int64_t scale = 1;
};

bool parse_decimal(const std::string &text, decimal &d)
{
    if (text.empty() || text.size() > 12)
        return false;
    d = decimal();
    bool point = false, digit = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            d.value = d.value * 10 + (c - '0');
            if (point)
                d.scale *= 10;
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

// d * unit, which must come out whole.
int64_t exact_multiple(const decimal &d, int64_t unit, const std::string &text)
{
    if ((d.value * unit) % d.scale != 0)
        fail("\"" + text + "\" does not fall on a thousandth of a tick");
    return d.value * unit / d.scale;
}

// A whole number in [low, high]. Its refusal names the unit, where given,
// so that a fraction in the range says why it is refused.
int parse_int(const std::string &text, int low, int high, const char *what, const char *unit = nullptr)
{
    char *end = nullptr;
    long v = strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < low || v > high)
        fail(std::string("bad ") + what + " \"" + text + "\" (" + (unit ? std::string("whole ") + unit + ", " : "") +
             std::to_string(low) + " to " + std::to_string(high) + ")");
    return (int)v;
}

// A length: "1/4" or "0.5" beats, or "40t" ticks. Always > 0.
int64_t parse_duration(const std::string &text)
{
    int64_t result;
    size_t slash = text.find('/');
    decimal d;
    if (!text.empty() && text.back() == 't' && parse_decimal(text.substr(0, text.size() - 1), d)) {
        result = exact_multiple(d, score_milli, text);
    } else if (slash != std::string::npos) {
        int64_t num = parse_int(text.substr(0, slash), 1, 1000, "length");
        int64_t den = parse_int(text.substr(slash + 1), 1, 1000, "length");
        if (num * milli_per_beat % den != 0)
            fail("length \"" + text + "\" does not fall on a thousandth of a tick");
        result = num * milli_per_beat / den;
    } else if (parse_decimal(text, d)) {
        result = exact_multiple(d, milli_per_beat, text);
    } else {
        fail("bad length \"" + text + "\"");
    }
    if (result <= 0)
        fail("length \"" + text + "\" is not positive");
    check_span(result, "length", text);
    return result;
}

// A position inside a bar: "beat[+ticks|-ticks]", beat from 1 to below 5.
// Returns milliticks from the bar's start (the nudge may reach outside it).
int64_t parse_position(const std::string &text)
{
    size_t sign = text.find_first_of("+-");
    std::string beat = text.substr(0, sign);
    decimal d;
    if (!parse_decimal(beat, d) || d.value < d.scale || d.value >= 5 * d.scale)
        fail("bad position \"" + text + "\" (a beat from 1 to below 5)");
    int64_t pos = exact_multiple(d, milli_per_beat, text) - milli_per_beat;
    if (sign != std::string::npos) {
        decimal nudge;
        if (!parse_decimal(text.substr(sign + 1), nudge))
            fail("bad tick offset in \"" + text + "\"");
        int64_t n = exact_multiple(nudge, score_milli, text);
        check_span(n, "tick offset in", text);
        pos += text[sign] == '+' ? n : -n;
    }
    return pos;
}

// ---- pitches and chords ----

int pitch_class(const std::string &text, size_t &at)
{
    static const int letters[7] = {9, 11, 0, 2, 4, 5, 7};  // A to G
    if (at >= text.size() || text[at] < 'A' || text[at] > 'G')
        return -1;
    int pc = letters[text[at] - 'A'];
    at++;
    if (at < text.size() && (text[at] == '#' || text[at] == 'b')) {
        pc += text[at] == '#' ? 1 : -1;
        at++;
    }
    return (pc + 12) % 12;
}

struct drum_name {
    const char *name;
    int note;
};
const drum_name drum_names[] = {
    {"kick", 36},     {"clap", 39},  {"snare", 40},    {"floortom", 43}, {"hat", 42},
    {"pedalhat", 44}, {"lowtom", 45}, {"openhat", 46}, {"midtom", 48},   {"crash", 49},
    {"ride", 51},     {"china", 52},  {"tambourine", 54}, {"shaker", 70},
};

// "C4" is 60; a drum name; or a MIDI number. -1 when it is none of these.
int fixed_note(const std::string &text)
{
    for (const drum_name &d : drum_names)
        if (text == d.name)
            return d.note;
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        return parse_int(text, 0, 127, "note");
    size_t at = 0;
    int pc = pitch_class(text, at);
    if (pc < 0 || at >= text.size())
        return -1;
    // The octave belongs to the letter: Cb4 is B3, B#3 is C4.
    int octave = parse_int(text.substr(at), -1, 9, "octave");
    int shift = text[1] == '#' && pc == 0 ? 12 : (text[1] == 'b' && pc == 11 ? -12 : 0);
    int note = (octave + 1) * 12 + pc + shift;
    if (note < 0 || note > 127)
        fail("note \"" + text + "\" is outside 0..127");
    return note;
}

struct chord {
    int bass;                // pitch class of the lowest note
    std::vector<int> tones;  // pitch classes, root first
};

chord parse_chord(const std::string &text)
{
    struct quality {
        const char *suffix;
        std::vector<int> intervals;
    };
    static const quality qualities[] = {
        {"", {0, 4, 7}},           {"m", {0, 3, 7}},         {"7", {0, 4, 7, 10}},
        {"m7", {0, 3, 7, 10}},     {"maj7", {0, 4, 7, 11}},  {"dim", {0, 3, 6}},
        {"m7b5", {0, 3, 6, 10}},   {"sus4", {0, 5, 7}},      {"sus2", {0, 2, 7}},
        {"6", {0, 4, 7, 9}},       {"m6", {0, 3, 7, 9}},     {"add9", {0, 2, 4, 7}},
    };
    size_t at = 0;
    int root = pitch_class(text, at);
    if (root < 0)
        fail("bad chord \"" + text + "\"");
    size_t slash = text.find('/', at);
    std::string suffix = text.substr(at, slash == std::string::npos ? std::string::npos : slash - at);
    chord c;
    c.bass = root;
    if (slash != std::string::npos) {
        size_t b = slash + 1;
        c.bass = pitch_class(text, b);
        if (c.bass < 0 || b != text.size())
            fail("bad bass in chord \"" + text + "\"");
    }
    for (const quality &q : qualities)
        if (suffix == q.suffix) {
            for (int i : q.intervals)
                c.tones.push_back((root + i) % 12);
            return c;
        }
    fail("unknown chord quality in \"" + text + "\"");
}

// ---- event templates ----

// One note of an event line before its chord tones are known: a fixed note,
// the chord's bass ("r") or its n-th tone from the motif's voicing ("c1").
struct note_token {
    enum kind_t { fixed, bass, tone } kind = fixed;
    int value = 0;   // the note, or the tone number from 1
    int offset = 0;  // semitones added ("c1+12")
    int velocity = 0;  // 0: the line's
};

struct event_template {
    int64_t position;  // milliticks from the bar (or motif) start
    std::vector<note_token> notes;
    int velocity;
    int64_t length;
    int line;
};

note_token parse_note_token(const std::string &text)
{
    note_token t;
    std::string body = text;
    size_t vslash = body.find('/');
    if (vslash != std::string::npos) {
        t.velocity = parse_int(body.substr(vslash + 1), 1, 127, "velocity");
        body = body.substr(0, vslash);
    }
    if (body.empty())
        fail("bad note \"" + text + "\"");
    size_t sign = body.find_first_of("+-", 1);
    bool chordal = (body[0] == 'r' && (body.size() == 1 || sign == 1)) ||
                   (body[0] == 'c' && body.size() >= 2 && isdigit((unsigned char)body[1]));
    if (chordal) {
        std::string head = body.substr(0, sign);
        if (sign != std::string::npos)
            t.offset = parse_int(body.substr(sign + (body[sign] == '+')), -48, 48, "offset");
        if (head == "r") {
            t.kind = note_token::bass;
        } else {
            t.kind = note_token::tone;
            t.value = parse_int(head.substr(1), 1, 8, "chord tone");
        }
        return t;
    }
    t.value = fixed_note(body);
    if (t.value < 0)
        fail("bad note \"" + text + "\"");
    return t;
}

// "F5+C#6" or "c1+12": chord members are joined by "+", but a "+" followed
// by a digit is an offset of the member before it.
std::vector<note_token> parse_notes(const std::string &text)
{
    std::vector<note_token> notes;
    size_t start = 0;
    for (size_t i = 1; i <= text.size(); i++) {
        bool end = i == text.size();
        if (!end && !(text[i] == '+' && i + 1 < text.size() && !isdigit((unsigned char)text[i + 1])))
            continue;
        notes.push_back(parse_note_token(text.substr(start, i - start)));
        start = i + 1;
    }
    return notes;
}

struct motif {
    int bars = 1;
    int voice = 55;  // chord tones are voiced upwards from here (G3)
    int bass = 33;   // the chord's bass sits at or above this (A1)
    std::vector<event_template> events;
};

// A part's defaults for lines that give no velocity or length.
struct part_defaults {
    int velocity = 80;
    int64_t length = milli_per_beat / 2;
};

// "key=value", as parts, motifs, plays and runs take their settings.
struct setting {
    std::string key, value;
};

setting parse_setting(const std::string &word)
{
    size_t eq = word.find('=');
    if (eq == std::string::npos)
        fail("expected key=value, got \"" + word + "\"");
    return {word.substr(0, eq), word.substr(eq + 1)};
}

// ---- the parse ----

struct parser {
    score &out;
    int line = 0;
    int part = -1;
    int64_t bar = 1;
    std::vector<part_defaults> defaults;  // one per part
    std::map<int64_t, chord> chart;       // chord changes by position
    std::map<std::string, motif> motifs;
    motif *defining = nullptr;
    std::vector<int> section_lines;       // where each section was named

    explicit parser(score &s) : out(s) {}

    // Where the current bar starts: inside a motif, counted from the motif's
    // start; elsewhere from bar 1.
    int64_t bar_start() const { return (bar - 1) * milli_per_bar; }

    const part_defaults &line_defaults() const
    {
        static const part_defaults motif_defaults;
        if (defining)
            return motif_defaults;
        if (part < 0)
            fail("notes before the first part");
        return defaults[part];
    }

    const chord &chord_at(int64_t pos) const
    {
        auto it = chart.upper_bound(pos);
        if (it == chart.begin())
            fail("no chord at " + score_position_text(pos));
        return std::prev(it)->second;
    }

    int resolve(const note_token &t, int64_t pos, const motif *m, int transpose) const
    {
        int note = t.value;
        if (t.kind != note_token::fixed) {
            if (!m)
                fail("chord tones belong inside a motif");
            const chord &c = chord_at(pos);
            if (t.kind == note_token::bass) {
                note = m->bass + (c.bass - m->bass % 12 + 12) % 12;
            } else {
                std::vector<int> voiced;
                for (int pc : c.tones)
                    voiced.push_back(m->voice + (pc - m->voice % 12 + 12) % 12);
                std::sort(voiced.begin(), voiced.end());
                size_t k = (size_t)t.value - 1;
                note = voiced[k % voiced.size()] + 12 * (int)(k / voiced.size());
            }
        }
        note += t.offset + transpose;
        if (note < 0 || note > 127)
            fail("note " + std::to_string(note) + " is outside 0..127");
        return note;
    }

    void emit(const event_template &e, int64_t base, const motif *m, int transpose)
    {
        if (part < 0)
            fail("notes before the first part");
        int64_t pos = base + e.position;
        if (pos < 0)
            fail("a note before the start of bar 1");
        check_end(pos + e.length);
        for (const note_token &t : e.notes) {
            score_note n;
            n.start = pos;
            n.length = e.length;
            n.note = resolve(t, pos, m, transpose);
            n.velocity = t.velocity ? t.velocity : e.velocity;
            n.part = part;
            n.line = e.line;
            out.notes.push_back(n);
        }
    }

    void add(const event_template &e)
    {
        if (defining)
            defining->events.push_back(e);
        else
            emit(e, 0, nullptr, 0);
    }

    void statement(const std::vector<std::string> &w);
    void part_line(const std::vector<std::string> &w);
    void chords_line(const std::vector<std::string> &w);
    void motif_line(const std::vector<std::string> &w);
    void play_line(const std::vector<std::string> &w);
    void run_line(const std::vector<std::string> &w);
    void event_line(const std::vector<std::string> &w);
    void section_line(const std::vector<std::string> &w);

    // A section's melody names a part, which may come after it.
    void check_melodies()
    {
        for (size_t i = 0; i < out.sections.size(); i++) {
            const score_section &s = out.sections[i];
            bool found = s.melody.empty();
            for (const score_part &p : out.parts)
                found = found || p.name == s.melody;
            line = section_lines[i];
            if (!found)
                fail("section \"" + s.name + "\" names the melody \"" + s.melody + "\", which is no part");
        }
    }
};

// The part settings that are a number in a range.
struct part_number {
    const char *key;
    int score_part::*field;
    int low, high;
    const char *what;
    const char *unit = nullptr;  // named in its refusal ("whole dB") where a fraction is a likely slip
};
const part_number part_numbers[] = {
    {"volume", &score_part::volume, 0, 127, "volume"},
    {"pan", &score_part::pan, 0, 127, "pan"},
    {"reverb", &score_part::reverb, 0, 127, "reverb"},
    {"chorus", &score_part::chorus, 0, 127, "chorus"},
    {"gain", &score_part::gain, -40, 12, "gain", "dB"},
    {"width", &score_part::width, 0, 100, "width"},
    {"lowcut", &score_part::low_cut, 0, 400, "low cut"},
    {"highcut", &score_part::high_cut, 0, 20000, "high cut"},
    {"touch", &score_part::touch, 25, 400, "touch"},
    {"release", &score_part::release, 1, 800, "release"},
};

const part_number *part_number_named(const std::string &key)
{
    for (const part_number &n : part_numbers)
        if (key == n.key)
            return &n;
    return nullptr;
}

void parser::part_line(const std::vector<std::string> &w)
{
    if (defining)
        fail("a part inside a motif");
    if (w.size() < 2)
        fail("a part needs a name");
    score_part p;
    p.name = w[1];
    part_defaults d;
    for (size_t i = 2; i < w.size(); i++) {
        auto [key, value] = parse_setting(w[i]);
        if (key == "table") {
            size_t colon = value.find(':');
            if (colon == std::string::npos)
                fail("table=NAME:CHANNEL");
            p.table = value.substr(0, colon);
            p.table_channel = parse_int(value.substr(colon + 1), 0, 15, "table channel");
        } else if (key == "channel") {
            p.channel = parse_int(value, 0, 15, "channel");
        } else if (key == "program") {
            p.program = parse_int(value, 0, 127, "program");
        } else if (key == "kit") {
            p.drums = true;
            p.bank = 128;
            p.program = parse_int(value, 0, 127, "kit");
        } else if (key == "font") {
            p.font = value;
        } else if (const part_number *n = part_number_named(key)) {
            p.*(n->field) = parse_int(value, n->low, n->high, n->what, n->unit);
        } else if (key == "vel") {
            d.velocity = parse_int(value, 1, 127, "velocity");
        } else if (key == "len") {
            d.length = parse_duration(value);
        } else {
            fail("unknown part setting \"" + key + "\"");
        }
    }
    for (const score_part &other : out.parts)
        if (other.name == p.name)
            fail("part \"" + p.name + "\" is defined twice");
    out.parts.push_back(p);
    defaults.push_back(d);
    part = (int)out.parts.size() - 1;
    bar = 1;
}

// "chords 5 Gm Eb Bb,F": one chord per bar from bar 5 on; a comma splits a
// bar into equal parts.
void parser::chords_line(const std::vector<std::string> &w)
{
    if (w.size() < 3)
        fail("chords BAR CHORD...");
    int64_t b = parse_int(w[1], 1, score_last_bar, "bar");
    for (size_t i = 2; i < w.size(); i++, b++) {
        std::vector<std::string> pieces;
        std::stringstream ss(w[i]);
        for (std::string piece; std::getline(ss, piece, ',');)
            pieces.push_back(piece);
        int64_t span = milli_per_bar / (int64_t)pieces.size();
        for (size_t k = 0; k < pieces.size(); k++)
            chart[(b - 1) * milli_per_bar + (int64_t)k * span] = parse_chord(pieces[k]);
    }
}

// "section 35-38 tom break melody=drums": a stretch of the form, named by
// the words after its bars, in bar order after the sections before it.
void parser::section_line(const std::vector<std::string> &w)
{
    if (defining)
        fail("a section inside a motif");
    if (w.size() < 3)
        fail("section FIRST-LAST NAME [melody=PART]");
    score_section s;
    size_t dash = w[1].find('-');
    s.first_bar = parse_int(w[1].substr(0, dash), 1, score_last_bar, "bar");
    s.last_bar = dash == std::string::npos ? s.first_bar : parse_int(w[1].substr(dash + 1), 1, score_last_bar, "bar");
    if (s.last_bar < s.first_bar)
        fail("a section's last bar before its first");
    if (!out.sections.empty() && s.first_bar <= out.sections.back().last_bar)
        fail("sections overlap or are out of order");
    for (size_t i = 2; i < w.size(); i++) {
        if (w[i].find('=') == std::string::npos) {
            s.name += (s.name.empty() ? "" : " ") + w[i];
            continue;
        }
        auto [key, value] = parse_setting(w[i]);
        if (key != "melody")
            fail("unknown section setting \"" + key + "\"");
        s.melody = value;
    }
    if (s.name.empty())
        fail("a section needs a name");
    out.sections.push_back(s);
    section_lines.push_back(line);
}

// "motif NAME [bars=N] [voice=NOTE] [bass=NOTE]" ... "end".
void parser::motif_line(const std::vector<std::string> &w)
{
    if (defining)
        fail("a motif inside a motif");
    if (w.size() < 2)
        fail("a motif needs a name");
    motif m;
    for (size_t i = 2; i < w.size(); i++) {
        auto [key, value] = parse_setting(w[i]);
        if (key == "bars") {
            m.bars = parse_int(value, 1, 64, "bars");
        } else if (key == "voice" || key == "bass") {
            int n = fixed_note(value);
            if (n < 0)
                fail("bad note \"" + value + "\"");
            (key == "voice" ? m.voice : m.bass) = n;
        } else {
            fail("unknown motif setting \"" + key + "\"");
        }
    }
    if (motifs.count(w[1]))
        fail("motif \"" + w[1] + "\" is defined twice");
    defining = &motifs[w[1]];
    *defining = m;
    bar = 1;
}

// "play NAME 5-12,15 [transpose=N]": the motif from each listed bar, a range
// stepping by the motif's length.
void parser::play_line(const std::vector<std::string> &w)
{
    if (defining)
        fail("play inside a motif");
    if (w.size() < 3)
        fail("play NAME BARS [transpose=N]");
    auto it = motifs.find(w[1]);
    if (it == motifs.end())
        fail("no motif \"" + w[1] + "\"");
    const motif &m = it->second;
    int transpose = 0;
    for (size_t i = 3; i < w.size(); i++) {
        auto [key, value] = parse_setting(w[i]);
        if (key != "transpose")
            fail("expected transpose=N, got \"" + w[i] + "\"");
        transpose = parse_int(value, -48, 48, "transpose");
    }
    std::stringstream ss(w[2]);
    for (std::string item; std::getline(ss, item, ',');) {
        size_t dash = item.find('-');
        int first = parse_int(item.substr(0, dash), 1, score_last_bar, "bar");
        int last = dash == std::string::npos ? first : parse_int(item.substr(dash + 1), first, score_last_bar, "bar");
        for (int b = first; b <= last; b += m.bars)
            for (const event_template &e : m.events)
                emit(e, (b - 1) * milli_per_bar, &m, transpose);
    }
}

// "run POS step=D|to=POS [vel=V] [len=D] : NOTE NOTE ...": notes one after
// another every step, or spread evenly (to whole ticks) from POS to the
// second position.
void parser::run_line(const std::vector<std::string> &w)
{
    const part_defaults &d = line_defaults();
    if (w.size() < 4)
        fail("run POS step=D : NOTES");
    int64_t start = parse_position(w[1]);
    int64_t step = 0, to = -1;
    int velocity = d.velocity;
    int64_t length = d.length;
    size_t i = 2;
    for (; i < w.size() && w[i] != ":"; i++) {
        auto [key, value] = parse_setting(w[i]);
        if (key == "step")
            step = parse_duration(value);
        else if (key == "to")
            to = parse_position(value);
        else if (key == "vel")
            velocity = parse_int(value, 1, 127, "velocity");
        else if (key == "len")
            length = parse_duration(value);
        else
            fail("unknown run setting \"" + key + "\"");
    }
    if (i + 1 >= w.size())
        fail("a run needs \": NOTES\"");
    size_t first = i + 1, count = w.size() - first;
    if ((step > 0) == (to >= 0))
        fail("a run needs either step= or to=");
    if (to >= 0 && (count < 2 || to <= start))
        fail("to= needs two notes or more and a later position");
    for (size_t k = 0; k < count; k++) {
        // Each step is checked before the next, so the products stay small.
        int64_t offset = step * (int64_t)k;
        if (to >= 0) {
            __int128 num = (__int128)(to - start) * (int64_t)k, den = (int64_t)(count - 1) * score_milli;
            offset = (int64_t)((2 * num + den) / (2 * den)) * score_milli;
        }
        check_end(offset);
        event_template e;
        e.position = bar_start() + start + offset;
        e.notes = parse_notes(w[first + k]);
        e.velocity = velocity;
        e.length = length;
        e.line = line;
        add(e);
    }
}

// "POSITION NOTES [VELOCITY] [LENGTH]"; "127/100" gives each chord member its
// own velocity.
void parser::event_line(const std::vector<std::string> &w)
{
    const part_defaults &d = line_defaults();
    if (w.size() < 2 || w.size() > 4)
        fail("expected POSITION NOTES [VELOCITY] [LENGTH]");
    event_template e;
    e.position = bar_start() + parse_position(w[0]);
    e.notes = parse_notes(w[1]);
    e.velocity = d.velocity;
    e.length = d.length;
    e.line = line;
    if (w.size() >= 3) {
        std::vector<int> velocities;
        std::stringstream ss(w[2]);
        for (std::string v; std::getline(ss, v, '/');)
            velocities.push_back(parse_int(v, 1, 127, "velocity"));
        if (velocities.size() == 1) {
            e.velocity = velocities[0];
        } else if (velocities.size() == e.notes.size()) {
            for (size_t k = 0; k < velocities.size(); k++)
                e.notes[k].velocity = velocities[k];
        } else {
            fail("one velocity, or one per note");
        }
    }
    if (w.size() == 4)
        e.length = parse_duration(w[3]);
    add(e);
}

void parser::statement(const std::vector<std::string> &w)
{
    const std::string &head = w[0];
    if (head == "tempo") {
        if (w.size() != 2 || w[1] != "127")
            fail("the show runs at tempo 127");
    } else if (head == "part") {
        part_line(w);
    } else if (head == "bar") {
        if (w.size() != 2)
            fail("bar N");
        bar = parse_int(w[1], 1, score_last_bar, "bar");
        if (defining && bar > defining->bars)
            fail("bar beyond the motif's length");
    } else if (head == "chords") {
        chords_line(w);
    } else if (head == "motif") {
        motif_line(w);
    } else if (head == "end") {
        if (!defining)
            fail("end without a motif");
        defining = nullptr;
        bar = 1;
    } else if (head == "play") {
        play_line(w);
    } else if (head == "run") {
        run_line(w);
    } else if (head == "section") {
        section_line(w);
    } else {
        event_line(w);
    }
}

// A comment starts with a "#" that begins a word ("F#4" is a note).
std::string without_comment(const std::string &line)
{
    for (size_t i = 0; i < line.size(); i++)
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t'))
            return line.substr(0, i);
    return line;
}

// n / d rounded to the nearest float32, ties to even; n >= 0, d > 0.
float nearest_float(uint64_t n, uint64_t d)
{
    if (n == 0)
        return 0.0f;
    // Scale so the quotient has 24 significant bits, then round once.
    int shift = 0;
    unsigned __int128 num = n, den = d;
    while (num < (den << 23)) {
        num <<= 1;
        shift--;
    }
    while (num >= (den << 24)) {
        den <<= 1;
        shift++;
    }
    uint64_t q = (uint64_t)(num / den);
    unsigned __int128 r2 = (num % den) * 2;
    if (r2 > den || (r2 == den && (q & 1)))
        q++;
    return std::ldexp((float)q, shift);
}

}  // namespace

bool score_parse(const std::string &text, score &out, std::string &error)
{
    out = score();
    parser p(out);
    std::stringstream lines(text);
    std::string raw;
    try {
        while (std::getline(lines, raw)) {
            p.line++;
            // A NUL would end a number early ("bar 2<NUL>junk" as bar 2).
            if (raw.find('\0') != std::string::npos)
                fail("a NUL byte in the text");
            std::stringstream words(without_comment(raw));
            std::vector<std::string> w;
            for (std::string word; words >> word;)
                w.push_back(word);
            if (!w.empty())
                p.statement(w);
        }
        if (p.defining)
            fail("motif without end");
        p.check_melodies();
    } catch (const parse_error &e) {
        error = "line " + std::to_string(p.line) + ": " + e.reason;
        return false;
    }
    return true;
}

bool score_load(const std::string &path, score &out, std::string &error)
{
    std::string text, reason;
    if (!file_read_regular(path, text.max_size(), text, reason)) {
        error = "cannot read " + path + ": " + reason;
        return false;
    }
    if (!score_parse(text, out, error)) {
        error = path + ": " + error;
        return false;
    }
    // An empty score would write empty tables and silent music over good ones.
    if (out.notes.empty()) {
        error = path + ": the score holds no notes";
        return false;
    }
    return true;
}

float score_seconds(int64_t milliticks)
{
    return nearest_float((uint64_t)milliticks, (uint64_t)(score_ticks_per_second * score_milli));
}

int64_t score_sample(int64_t milliticks, int64_t sample_rate)
{
    int64_t num = milliticks * sample_rate, den = score_ticks_per_second * score_milli;
    return (2 * num + den) / (2 * den);
}

int64_t score_bar_start(int bar) { return (bar - 1) * milli_per_bar; }

std::string score_position_text(int64_t milliticks)
{
    int64_t bar = milliticks / milli_per_bar + 1;
    int64_t in_bar = milliticks % milli_per_bar;
    int64_t beat = in_bar / milli_per_beat + 1;
    int64_t rest = in_bar % milli_per_beat;
    std::string text = "bar " + std::to_string(bar) + ", beat " + std::to_string(beat);
    if (rest) {
        text += "+" + std::to_string(rest / score_milli);
        if (rest % score_milli) {
            char frac[8];
            snprintf(frac, sizeof frac, ".%03d", (int)(rest % score_milli));
            text += frac;
        }
    }
    return text;
}
