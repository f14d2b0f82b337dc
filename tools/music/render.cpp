// Rendering the score (see render.h).
//
// Owns: nothing between calls.
// Depends on: FluidSynth (libfluidsynth), the score.
// Threads: any.
//
// A note is placed by its attack, the first frame at which it reaches a
// tenth of its peak over 100 ms: recorded drums and pianos take up to 4 ms to get
// there, so each note starts that much before its time, and what is heard
// lands where the scene shows it. The attacks are measured once per channel,
// note and velocity on a dry synthesiser, shaped as the part's sound is: the
// reverb and chorus arrive later than the attack. A table row that strikes a
// key its part still sounds, or ends before its peak, sounds otherwise in
// its part, so it is measured in place instead, by what it adds to its part
// (see place_rows).
//
// The synthesiser renders in fixed blocks of 64 frames and starts a note only
// at a block's start, up to 1.3 ms late. So the score is spread over eight
// synthesisers whose blocks begin 8 frames apart, each note going to the one
// with a block start nearest its frame: every note starts within 4 frames
// (0.08 ms) of its exact time. The sum of their outputs is the music;
// effects are linear, so eight reverbs sum to the reverb of the whole.
//
// Each MIDI channel's dry sound comes out on its own pair of buffers, where
// its part's gain, width and high-pass apply; these are linear and
// time-invariant too, so applying them in each synthesiser is applying them
// to the sum. Reverb and chorus come out shared. The soundfonts are loaded
// once, by the measuring synthesiser, and lent to the others.
#include "render.h"
#include "attack.h"
#include "filter.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {

const int block = 64;  // the synthesiser's processing block
const int phases = 8;  // synthesisers, their blocks offset by block / phases
const int channels = 16;
const int chunk = 4096;  // frames per call into the synthesiser
const int attack_window = music_rate / 10;  // frames in which a note's peak is taken
// Milliticks within which a row striking its key again is placed in its part.
const int64_t restrike_window = 3 * score_ticks_per_second * score_milli / 2;

struct synth_event {
    int64_t block;  // block index in its synthesiser's own time
    bool on;
    int channel, note, velocity;
};

// Parts may share a channel only if they sound the same.
bool check_channels(const score &s, std::string &error)
{
    for (size_t i = 0; i < s.parts.size(); i++)
        for (size_t j = 0; j < i; j++) {
            const score_part &a = s.parts[i], &b = s.parts[j];
            if (a.channel == b.channel && (a.program != b.program || a.bank != b.bank ||
                                           a.drums != b.drums || a.volume != b.volume ||
                                           a.pan != b.pan || a.reverb != b.reverb || a.chorus != b.chorus ||
                                           a.font != b.font || a.gain != b.gain || a.width != b.width ||
                                           a.low_cut != b.low_cut || a.high_cut != b.high_cut || a.touch != b.touch ||
                                           a.release != b.release)) {
                error = "parts \"" + b.name + "\" and \"" + a.name + "\" share channel " +
                        std::to_string(a.channel) + " but sound differently";
                return false;
            }
        }
    return true;
}

fluid_settings_t *make_settings(bool effects)
{
    fluid_settings_t *settings = new_fluid_settings();
    fluid_settings_setint(settings, "synth.reverb.active", effects);
    fluid_settings_setint(settings, "synth.chorus.active", effects);
    fluid_settings_setnum(settings, "synth.sample-rate", music_rate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setint(settings, "synth.polyphony", 256);
    // Each channel's dry sound on its own outputs.
    fluid_settings_setint(settings, "synth.audio-channels", channels);
    fluid_settings_setint(settings, "synth.audio-groups", channels);
    fluid_settings_setint(settings, "synth.effects-groups", 1);
    // Only the presets the parts choose are decoded from a compressed font.
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setnum(settings, "synth.reverb.room-size", 0.62);
    fluid_settings_setnum(settings, "synth.reverb.damp", 0.35);
    fluid_settings_setnum(settings, "synth.reverb.width", 0.6);
    fluid_settings_setnum(settings, "synth.reverb.level", 0.75);
    fluid_settings_setnum(settings, "synth.chorus.depth", 6.0);
    fluid_settings_setnum(settings, "synth.chorus.level", 1.2);
    return settings;
}

// The soundfonts as one synthesiser holds them: by name, its font ids.
struct loaded_fonts {
    std::vector<music_font> fonts;
    std::vector<fluid_sfont_t *> handles;  // owned by the synthesiser that loaded them
};

bool load_fonts(fluid_synth_t *synth, const std::vector<music_font> &fonts, loaded_fonts &out,
                std::string &error)
{
    out.fonts = fonts;
    for (const music_font &f : fonts) {
        int id = fluid_synth_sfload(synth, f.path.c_str(), 0);
        if (id == FLUID_FAILED) {
            error = "cannot load the soundfont " + f.path;
            return false;
        }
        out.handles.push_back(fluid_synth_get_sfont_by_id(synth, id));
    }
    return true;
}

// Selects every part's sound on a synthesiser that holds the fonts (its ids
// in font_ids, in the order of fonts.fonts).
bool select_parts(fluid_synth_t *synth, const score &s, const loaded_fonts &fonts,
                  const std::vector<int> &font_ids, std::string &error)
{
    for (const score_part &p : s.parts) {
        size_t f = 0;
        if (!p.font.empty()) {
            while (f < fonts.fonts.size() && fonts.fonts[f].name != p.font)
                f++;
            if (f == fonts.fonts.size()) {
                error = "part \"" + p.name + "\" wants the soundfont \"" + p.font + "\", which was not given";
                return false;
            }
        }
        if (p.drums)
            fluid_synth_set_channel_type(synth, p.channel, CHANNEL_TYPE_DRUM);
        if (fluid_synth_program_select(synth, p.channel, font_ids[f], p.bank, p.program) != FLUID_OK) {
            error = "the soundfont " + fonts.fonts[f].path + " has no program " + std::to_string(p.program) +
                    " in bank " + std::to_string(p.bank) + " for part \"" + p.name + "\"";
            return false;
        }
        fluid_synth_cc(synth, p.channel, 7, p.volume);
        fluid_synth_cc(synth, p.channel, 10, p.pan);
        fluid_synth_cc(synth, p.channel, 91, p.reverb);
        fluid_synth_cc(synth, p.channel, 93, p.chorus);
        // In timecents, added to what the preset sets.
        fluid_synth_set_gen(synth, p.channel, GEN_VOLENVRELEASE, (float)(1200.0 * std::log2(p.release / 100.0)));
    }
    return true;
}

// The measuring synthesiser: it loads the fonts and keeps them for the rest.
fluid_synth_t *make_holder(fluid_settings_t *settings, const score &s, const std::vector<music_font> &fonts,
                           loaded_fonts &loaded, std::string &error)
{
    fluid_synth_t *synth = new_fluid_synth(settings);
    if (!synth) {
        error = "cannot start the synthesiser";
        return nullptr;
    }
    std::vector<int> ids;
    bool ok = load_fonts(synth, fonts, loaded, error);
    for (fluid_sfont_t *f : loaded.handles)
        ids.push_back(fluid_sfont_get_id(f));
    if (!ok || !select_parts(synth, s, loaded, ids, error)) {
        delete_fluid_synth(synth);
        return nullptr;
    }
    return synth;
}

void return_fonts(fluid_synth_t *synth, const loaded_fonts &loaded)
{
    // Removing a font selects the same programs from the fonts left, which
    // would decode them for nothing: first leave every channel on a bank no
    // font has.
    for (int c = 0; c < channels; c++) {
        fluid_synth_set_channel_type(synth, c, CHANNEL_TYPE_MELODIC);
        fluid_synth_bank_select(synth, c, 126);
        fluid_synth_unset_program(synth, c);
    }
    for (fluid_sfont_t *f : loaded.handles)
        fluid_synth_remove_sfont(synth, f);
    delete_fluid_synth(synth);
}

// A rendering synthesiser with the holder's fonts lent to it; give them back
// with return_fonts before deleting it.
fluid_synth_t *make_borrower(fluid_settings_t *settings, const score &s, const loaded_fonts &loaded,
                             std::string &error)
{
    fluid_synth_t *synth = new_fluid_synth(settings);
    if (!synth) {
        error = "cannot start the synthesiser";
        return nullptr;
    }
    std::vector<int> ids;
    for (fluid_sfont_t *f : loaded.handles)
        ids.push_back(fluid_synth_add_sfont(synth, f));
    if (!select_parts(synth, s, loaded, ids, error)) {
        return_fonts(synth, loaded);
        return nullptr;
    }
    return synth;
}

// The velocity the synthesiser plays a note at: its part's touch bends the
// curve, so soft notes of a part can speak without its loud ones growing.
int synth_velocity(const score_part &p, int velocity)
{
    if (p.touch == 100)
        return velocity;
    double v = 127.0 * std::pow(velocity / 127.0, p.touch / 100.0);
    return std::clamp((int)std::lround(v), 1, 127);
}

int64_t nearest_block(int64_t frame) { return (frame + block / 2) / block; }

// A part's own sound shaping, one per channel and synthesiser: its gain,
// high- and low-pass, then its width.
struct channel_shape {
    bool used = false;
    double gain = 1, side = 1;  // side: the share of L - R kept
    std::vector<biquad> filters[2];  // for each side, in series
};

std::vector<channel_shape> shapes_of(const score &s)
{
    std::vector<channel_shape> shapes(channels);
    for (const score_part &p : s.parts) {
        channel_shape &c = shapes[p.channel];
        c.used = true;
        c.gain = std::pow(10.0, p.gain / 20.0);
        c.side = p.width / 100.0;
        // Two sections for each corner: a steep fourth-order Butterworth.
        std::vector<biquad> series;
        if (p.low_cut > 0) {
            biquad_pair high_pass = butterworth4_high_pass(p.low_cut, music_rate);
            series.insert(series.end(), {high_pass.first, high_pass.second});
        }
        if (p.high_cut > 0) {
            biquad_pair low_pass = butterworth4_low_pass(p.high_cut, music_rate);
            series.insert(series.end(), {low_pass.first, low_pass.second});
        }
        c.filters[0] = c.filters[1] = series;
    }
    return shapes;
}

// True when the channel is silent and its filters have rung out, so that
// nothing need run: filters left decaying on silence sink into subnormal
// numbers, which the processor handles a hundred times slower.
bool at_rest(channel_shape &c, const float *left, const float *right, int n)
{
    for (int i = 0; i < n; i++)
        if (left[i] != 0.0f || right[i] != 0.0f)
            return false;
    for (std::vector<biquad> &side : c.filters)
        for (biquad &f : side)
            if (std::fabs(f.z1) > 1e-12 || std::fabs(f.z2) > 1e-12)
                return false;
    for (std::vector<biquad> &side : c.filters)
        for (biquad &f : side)
            f.z1 = f.z2 = 0.0;
    return true;
}

void shape_into(channel_shape &c, const float *left, const float *right, int n, float *out_left,
                float *out_right)
{
    if (at_rest(c, left, right, n))
        return;
    for (int i = 0; i < n; i++) {
        double l = left[i] * c.gain, r = right[i] * c.gain;
        for (biquad &f : c.filters[0])
            l = f.run(l);
        for (biquad &f : c.filters[1])
            r = f.run(r);
        double mid = 0.5 * (l + r), side = 0.5 * (l - r) * c.side;
        out_left[i] += (float)(mid + side);
        out_right[i] += (float)(mid - side);
    }
}

// Frames from a note's start to its attack, measured by playing it alone.
struct attack_meter {
    fluid_synth_t *synth = nullptr;
    std::vector<channel_shape> shapes;  // each measurement starts from a copy
    std::map<std::tuple<int, int, int>, int64_t> known;
    std::vector<float> dry = std::vector<float>((size_t)2 * channels * attack_window);
    std::vector<float> left = std::vector<float>(attack_window), right = left;

    // The channel's dry sound as the mix takes it, shaped by its part.
    void render(int channel)
    {
        int n = (int)left.size();
        float *out[2 * channels];
        for (int i = 0; i < 2 * channels; i++)
            out[i] = &dry[(size_t)i * n];
        std::fill(dry.begin(), dry.end(), 0.0f);
        fluid_synth_process(synth, n, 0, nullptr, 2 * channels, out);
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        channel_shape shape = shapes[channel];
        shape_into(shape, out[2 * channel], out[2 * channel + 1], n, left.data(), right.data());
    }

    int64_t frames(int channel, int note, int velocity)
    {
        auto key = std::make_tuple(channel, note, velocity);
        auto it = known.find(key);
        if (it != known.end())
            return it->second;
        fluid_synth_noteon(synth, channel, note, velocity);
        render(channel);
        fluid_synth_all_sounds_off(synth, channel);
        float peak = 0;
        for (size_t i = 0; i < left.size(); i++)
            peak = std::fmax(peak, std::fabs(left[i]) + std::fabs(right[i]));
        int64_t attack = 0;
        while (attack < (int64_t)left.size() &&
               std::fabs(left[attack]) + std::fabs(right[attack]) < 0.1f * peak)
            attack++;
        if (attack == (int64_t)left.size())
            attack = 0;  // silent: nothing to place
        // Let the cut voice finish before the next measurement.
        fluid_synth_process(synth, block, 0, nullptr, 0, nullptr);
        return known[key] = attack;
    }
};

// The phase whose block start lies nearest a frame, and that block.
int nearest_phase(int64_t on, int64_t &on_block)
{
    int best = 0;
    int64_t best_error = block;
    for (int j = 0; j < phases; j++) {
        int64_t local = on - j * (block / phases);
        if (local < 0)
            continue;
        int64_t error = std::llabs(nearest_block(local) * block - local);
        if (error < best_error) {
            best = j;
            best_error = error;
        }
    }
    on_block = nearest_block(on - best * (block / phases));
    return best;
}

// In one block, notes end before notes start, so a repeated note sounds.
void order_events(std::vector<synth_event> &events)
{
    std::stable_sort(events.begin(), events.end(), [](const synth_event &a, const synth_event &b) {
        return a.block != b.block ? a.block < b.block : (!a.on && b.on);
    });
}

// Frames each note starts before its time: the meter's, or for a table row
// what its attack in its part was found to need.
struct leads {
    attack_meter &attacks;
    std::map<size_t, int64_t> rows;  // by note index

    int64_t of(const score &s, size_t i)
    {
        const score_note &n = s.notes[i];
        const score_part &p = s.parts[n.part];
        int64_t meter = attacks.frames(p.channel, n.note, synth_velocity(p, n.velocity));
        auto it = rows.find(i);
        return it == rows.end() ? meter : it->second;
    }
};

// Hands each note (of one part, or of all for -1) to the synthesiser whose
// block start lies nearest its first frame, its attack's frames before its
// time; its note-off goes to the same one.
void schedule(const score &s, int64_t frames, leads &lead, int only_part,
              std::vector<synth_event> events[phases])
{
    for (size_t i = 0; i < s.notes.size(); i++) {
        const score_note &n = s.notes[i];
        if (only_part >= 0 && n.part != only_part)
            continue;
        int channel = s.parts[n.part].channel;
        int velocity = synth_velocity(s.parts[n.part], n.velocity);
        int64_t on = score_sample(n.start, music_rate);
        int64_t off = score_sample(n.start + n.length, music_rate);
        if (on >= frames)
            continue;
        on = std::max<int64_t>(0, on - lead.of(s, i));
        int64_t on_block;
        int best = nearest_phase(on, on_block);
        int64_t offset = best * (block / phases);
        int64_t off_block = std::max(on_block + 1, nearest_block(off - offset));
        events[best].push_back({on_block, true, channel, n.note, velocity});
        events[best].push_back({off_block, false, channel, n.note, 0});
    }
    for (int j = 0; j < phases; j++)
        order_events(events[j]);
}

// Renders one synthesiser's events into its own timeline, which starts
// `offset` frames into the music, and adds the result to the music.
void render_phase(fluid_synth_t *synth, const score &s, const std::vector<synth_event> &events,
                  int64_t offset, music_audio &out)
{
    std::vector<channel_shape> shapes = shapes_of(s);
    // The reverb and chorus take in whatever offset a preset carries, and a
    // reverb would only make mud of what lies below 20 Hz.
    biquad returns[2] = {biquad_high_pass(20.0, music_rate), biquad_high_pass(20.0, music_rate)};
    std::vector<float> buffers((size_t)(2 * channels + 4) * chunk);
    float *dry[2 * channels], *fx[4];
    for (int i = 0; i < 2 * channels; i++)
        dry[i] = &buffers[(size_t)i * chunk];
    for (int i = 0; i < 4; i++)
        fx[i] = &buffers[(size_t)(2 * channels + i) * chunk];
    int64_t length = (int64_t)out.left.size() - offset;
    int64_t done = 0;
    auto render_to = [&](int64_t frame) {
        while (done < frame) {
            int n = (int)std::min<int64_t>(frame - done, chunk);
            std::fill(buffers.begin(), buffers.end(), 0.0f);
            fluid_synth_process(synth, n, 4, fx, 2 * channels, dry);
            float *l = &out.left[offset + done], *r = &out.right[offset + done];
            for (int c = 0; c < channels; c++)
                if (shapes[c].used)
                    shape_into(shapes[c], dry[2 * c], dry[2 * c + 1], n, l, r);
            for (int i = 0; i < n; i++) {
                l[i] += (float)returns[0].run(fx[0][i] + fx[2][i]);
                r[i] += (float)returns[1].run(fx[1][i] + fx[3][i]);
            }
            done += n;
        }
    };
    for (const synth_event &e : events) {
        int64_t at = e.block * block;
        if (at >= length)
            break;
        render_to(at);
        if (e.on)
            fluid_synth_noteon(synth, e.channel, e.note, e.velocity);
        else
            fluid_synth_noteoff(synth, e.channel, e.note);
    }
    render_to(length);
}

// One rendering's synthesisers and what it knows of the score's notes.
struct renderer {
    const score &s;
    fluid_settings_t *dry = nullptr, *wet = nullptr;
    loaded_fonts loaded;
    attack_meter attacks;
    fluid_synth_t *defaults = nullptr;
    fluid_synth_t *excerpts = nullptr;  // renders a row's surroundings, dry
    leads lead{attacks, {}};

    explicit renderer(const score &sc) : s(sc) {}
    ~renderer()
    {
        if (excerpts)
            return_fonts(excerpts, loaded);
        if (defaults)
            return_fonts(defaults, loaded);
        if (attacks.synth)
            delete_fluid_synth(attacks.synth);
        if (wet)
            delete_fluid_settings(wet);
        if (dry)
            delete_fluid_settings(dry);
    }

    bool open(const std::vector<music_font> &fonts, std::string &error)
    {
        if (!check_channels(s, error))
            return false;
        if (fonts.empty()) {
            error = "no soundfont";
            return false;
        }
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        dry = make_settings(false);
        attacks.synth = make_holder(dry, s, fonts, loaded, error);
        attacks.shapes = shapes_of(s);
        if (!attacks.synth)
            return false;
        // Adding a font resets every channel to its default presets, and a
        // compressed font decodes a preset's samples whenever no synthesiser
        // holds it. A synthesiser left at those defaults holds them for all.
        wet = make_settings(true);
        defaults = new_fluid_synth(wet);
        for (fluid_sfont_t *f : loaded.handles)
            fluid_synth_add_sfont(defaults, f);
        return true;
    }

    // The notes of one part (or of all for -1) into `frames` frames.
    bool render(int only_part, int64_t frames, music_audio &out, std::string &error)
    {
        out.left.assign(frames, 0.0f);
        out.right.assign(frames, 0.0f);
        std::vector<synth_event> events[phases];
        schedule(s, frames, lead, only_part, events);
        for (int j = 0; j < phases; j++) {
            fluid_synth_t *synth = make_borrower(wet, s, loaded, error);
            if (!synth)
                return false;
            render_phase(synth, s, events[j], j * (block / phases), out);
            return_fonts(synth, loaded);
        }
        return true;
    }

    // The frame a note starts at as scheduled: its time less its lead, on
    // the nearest phase's block start.
    int64_t scheduled_on(size_t i)
    {
        int64_t on = std::max<int64_t>(0, score_sample(s.notes[i].start, music_rate) - lead.of(s, i)), on_block;
        int phase = nearest_phase(on, on_block);
        return on_block * block + phase * (block / phases);
    }

    // Whether n strikes the key of row r in r's part within the 1.5 s before it.
    bool restrikes(const score_note &n, const score_note &r) const
    {
        return n.part == r.part && n.note == r.note && n.start < r.start && n.start >= r.start - restrike_window;
    }

    // How far before a row starting at `on` its surroundings are rendered:
    // from the part's earliest strike of its key within the 1.5 s before,
    // so the note it cuts short sounds; else from a block before. The part's
    // other notes cancel in the difference.
    int64_t lead_in(size_t row, int64_t on)
    {
        const score_note &r = s.notes[row];
        int64_t from = on - block;
        for (size_t i = 0; i < s.notes.size(); i++)
            if (restrikes(s.notes[i], r))
                from = std::min(from, score_sample(s.notes[i].start, music_rate) - lead.of(s, i) - block);
        return (on - from + block - 1) / block * block;
    }

    // What a row adds to its part: the part's notes from lead_in before to
    // 100 ms after the row's start `on`, on one synthesiser with the row's
    // note-on at a block start, with the row less without it. The notes
    // around it fall within half a block of their frames; they cancel.
    bool row_sound(size_t row, int64_t on, music_audio &out, std::string &error)
    {
        const int64_t before = lead_in(row, on), length = before + music_rate / 10;
        const int part = s.notes[row].part;
        music_audio with{std::vector<float>(length), std::vector<float>(length)}, without = with;
        for (music_audio *take : {&with, &without}) {
            std::vector<synth_event> events;
            for (size_t i = 0; i < s.notes.size(); i++) {
                const score_note &n = s.notes[i];
                if (n.part != part || (i == row && take == &without))
                    continue;
                int64_t start = (i == row ? on : score_sample(n.start, music_rate) - lead.of(s, i)) - (on - before);
                int64_t end = score_sample(n.start + n.length, music_rate) - (on - before);
                if (start < 0 || start >= length)
                    continue;
                int channel = s.parts[part].channel;
                int64_t on_block = nearest_block(start);
                events.push_back({on_block, true, channel, n.note, synth_velocity(s.parts[part], n.velocity)});
                events.push_back({std::max(on_block + 1, nearest_block(end)), false, channel, n.note, 0});
            }
            order_events(events);
            if (!excerpts && !(excerpts = make_borrower(dry, s, loaded, error)))
                return false;
            render_phase(excerpts, s, events, 0, *take);
            // Cut what still sounds and let it finish before the next.
            fluid_synth_all_sounds_off(excerpts, -1);
            fluid_synth_process(excerpts, block, 0, nullptr, 0, nullptr);
        }
        out.left.resize(length - before);
        out.right.resize(length - before);
        for (int64_t i = before; i < length; i++) {
            out.left[i - before] = with.left[i] - without.left[i];
            out.right[i - before] = with.right[i] - without.right[i];
        }
        return true;
    }

    // A row the meter may misplace: one whose key its part struck within the
    // 1.5 s before (the new note cuts the old one short, which its sound
    // alone does not show), or one that ends within the 100 ms the meter
    // takes its peak over (a low note still rising when it is let go).
    bool in_place(size_t row) const
    {
        const score_note &r = s.notes[row];
        if (score_sample(r.length, music_rate) < attack_window)
            return true;
        for (const score_note &n : s.notes)
            if (restrikes(n, r))
                return true;
        return false;
    }

    // A table row that starts within the first `frames`.
    bool table_row(size_t i, int64_t frames) const
    {
        return !s.parts[s.notes[i].part].table.empty() && score_sample(s.notes[i].start, music_rate) < frames;
    }

    // Where the attack of what row i adds to its part lands, struck at `on`.
    bool row_attack(size_t i, int64_t on, attack_offsets &a, std::string &error)
    {
        music_audio own;
        if (!row_sound(i, on, own, error))
            return false;
        a = attack_of(own);
        return true;
    }

    // The meter places a note by its sound alone, held. A table row it may
    // misplace is placed by what it adds to its part instead: rendered in
    // place and moved by what it misses, up to three times.
    bool place_rows(int64_t frames, std::string &error)
    {
        std::vector<size_t> rows;
        for (size_t i = 0; i < s.notes.size(); i++)
            if (table_row(i, frames) && in_place(i))
                rows.push_back(i);
        for (int round = 0; round < 3 && !rows.empty(); round++) {
            std::vector<size_t> off;
            for (size_t i : rows) {
                int64_t on = scheduled_on(i), at = score_sample(s.notes[i].start, music_rate);
                attack_offsets a;
                if (!row_attack(i, on, a, error))
                    return false;
                int64_t miss = on + a.tenth - at;
                if (!a.sounds || std::llabs(miss) <= music_rate / 4000)
                    continue;
                lead.rows[i] = std::clamp<int64_t>(lead.of(s, i) + miss, 0, music_rate / 50);
                off.push_back(i);
            }
            rows = off;
        }
        return true;
    }

    // Where each table row's attack lands as scheduled, from its time.
    bool check_rows(int64_t frames, std::vector<music_row_attack> &out, std::string &error)
    {
        for (size_t i = 0; i < s.notes.size(); i++) {
            if (!table_row(i, frames))
                continue;
            int64_t on = scheduled_on(i), at = score_sample(s.notes[i].start, music_rate);
            attack_offsets a;
            if (!row_attack(i, on, a, error))
                return false;
            out.push_back({i, a.sounds, (double)(on + a.tenth - at) * 1000.0 / music_rate,
                           (double)(on + a.half - at) * 1000.0 / music_rate});
        }
        return true;
    }
};

}  // namespace

bool music_render(const score &s, const std::vector<music_font> &fonts, int64_t frames,
                  music_audio &out, std::string &error)
{
    renderer r(s);
    return r.open(fonts, error) && r.place_rows(frames, error) && r.render(-1, frames, out, error);
}

bool music_row_attacks(const score &s, const std::vector<music_font> &fonts, int64_t frames,
                       std::vector<music_row_attack> &rows, std::string &error)
{
    renderer r(s);
    rows.clear();
    return r.open(fonts, error) && r.place_rows(frames, error) && r.check_rows(frames, rows, error);
}

bool music_render_parts(const score &s, const std::vector<music_font> &fonts, int64_t frames,
                        std::vector<music_audio> &parts, std::string &error)
{
    renderer r(s);
    if (!r.open(fonts, error) || !r.place_rows(frames, error))
        return false;
    parts.assign(s.parts.size(), music_audio());
    for (size_t p = 0; p < s.parts.size(); p++) {
        bool sounds = false;
        for (const score_note &n : s.notes)
            sounds = sounds || n.part == (int)p;
        if (!sounds)
            parts[p] = music_audio{std::vector<float>(frames), std::vector<float>(frames)};
        else if (!r.render((int)p, frames, parts[p], error))
            return false;
    }
    return true;
}
