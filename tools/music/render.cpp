// Rendering the score (see render.h).
//
// Owns: nothing between calls.
// Depends on: FluidSynth (libfluidsynth), the score.
// Threads: any.
//
// A note is placed by its attack, the first frame at which it reaches a
// tenth of its peak: recorded drums and pianos take up to 4 ms to get
// there, so each note starts that much before its time, and what is heard
// lands where the scene shows it. The attacks are measured once per channel,
// note and velocity on a dry synthesiser.
//
// The synthesiser renders in fixed blocks of 64 frames and starts a note only
// at a block's start, up to 1.3 ms late. So the score is spread over eight
// synthesisers whose blocks begin 8 frames apart, each note going to the one
// with a block start nearest its frame: every note starts within 4 frames
// (0.08 ms) of its exact time. The sum of their outputs is the music;
// effects are linear, so eight reverbs sum to the reverb of the whole.
#include "render.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>

namespace {

const int block = 64;  // the synthesiser's processing block
const int phases = 8;  // synthesisers, their blocks offset by block / phases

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
                                           a.pan != b.pan || a.reverb != b.reverb || a.chorus != b.chorus)) {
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
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setnum(settings, "synth.reverb.room-size", 0.62);
    fluid_settings_setnum(settings, "synth.reverb.damp", 0.35);
    fluid_settings_setnum(settings, "synth.reverb.width", 0.9);
    fluid_settings_setnum(settings, "synth.reverb.level", 0.75);
    fluid_settings_setnum(settings, "synth.chorus.depth", 6.0);
    fluid_settings_setnum(settings, "synth.chorus.level", 1.2);
    return settings;
}

fluid_synth_t *make_synth(fluid_settings_t *settings, const score &s, const std::string &soundfont,
                          std::string &error)
{
    fluid_synth_t *synth = new_fluid_synth(settings);
    if (!synth) {
        error = "cannot start the synthesiser";
        return nullptr;
    }
    int font = fluid_synth_sfload(synth, soundfont.c_str(), 0);
    if (font == FLUID_FAILED) {
        error = "cannot load the soundfont " + soundfont;
        delete_fluid_synth(synth);
        return nullptr;
    }
    for (const score_part &p : s.parts) {
        if (p.drums)
            fluid_synth_set_channel_type(synth, p.channel, CHANNEL_TYPE_DRUM);
        if (fluid_synth_program_select(synth, p.channel, font, p.bank, p.program) != FLUID_OK) {
            error = "the soundfont has no program " + std::to_string(p.program) + " in bank " +
                    std::to_string(p.bank) + " for part \"" + p.name + "\"";
            delete_fluid_synth(synth);
            return nullptr;
        }
        fluid_synth_cc(synth, p.channel, 7, p.volume);
        fluid_synth_cc(synth, p.channel, 10, p.pan);
        fluid_synth_cc(synth, p.channel, 91, p.reverb);
        fluid_synth_cc(synth, p.channel, 93, p.chorus);
    }
    return synth;
}

int64_t nearest_block(int64_t frame) { return (frame + block / 2) / block; }

// Frames from a note's start to its attack, measured by playing it alone.
struct attack_meter {
    fluid_synth_t *synth;
    std::map<std::tuple<int, int, int>, int64_t> known;
    std::vector<float> left = std::vector<float>(music_rate / 10), right = left;

    int64_t frames(int channel, int note, int velocity)
    {
        auto key = std::make_tuple(channel, note, velocity);
        auto it = known.find(key);
        if (it != known.end())
            return it->second;
        fluid_synth_noteon(synth, channel, note, velocity);
        fluid_synth_write_float(synth, (int)left.size(), left.data(), 0, 1, right.data(), 0, 1);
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
        fluid_synth_write_float(synth, block, left.data(), 0, 1, right.data(), 0, 1);
        return known[key] = attack;
    }
};

// Hands each note to the synthesiser whose block start lies nearest its
// first frame; its note-off goes to the same one.
void schedule(const score &s, int64_t frames, attack_meter &attacks,
              std::vector<synth_event> events[phases])
{
    for (const score_note &n : s.notes) {
        int channel = s.parts[n.part].channel;
        int64_t on = score_sample(n.start, music_rate);
        int64_t off = score_sample(n.start + n.length, music_rate);
        if (on >= frames)
            continue;
        on = std::max<int64_t>(0, on - attacks.frames(channel, n.note, n.velocity));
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
        int64_t offset = best * (block / phases);
        int64_t on_block = nearest_block(on - offset);
        int64_t off_block = std::max(on_block + 1, nearest_block(off - offset));
        events[best].push_back({on_block, true, channel, n.note, n.velocity});
        events[best].push_back({off_block, false, channel, n.note, 0});
    }
    // In one block, notes end before notes start, so a repeated note sounds.
    for (int j = 0; j < phases; j++)
        std::stable_sort(events[j].begin(), events[j].end(), [](const synth_event &a, const synth_event &b) {
            return a.block != b.block ? a.block < b.block : (!a.on && b.on);
        });
}

// Renders one synthesiser's events into its own timeline, which starts
// `offset` frames into the music, and adds the result to the music.
void render_phase(fluid_synth_t *synth, const std::vector<synth_event> &events, int64_t offset,
                  music_audio &out, std::vector<float> &left, std::vector<float> &right)
{
    int64_t length = (int64_t)out.left.size() - offset;
    int64_t done = 0;
    auto render_to = [&](int64_t frame) {
        while (done < frame) {
            int n = (int)std::min<int64_t>(frame - done, 1 << 16);
            fluid_synth_write_float(synth, n, left.data(), (int)done, 1, right.data(), (int)done, 1);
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
    for (int64_t i = 0; i < length; i++) {
        out.left[offset + i] += left[i];
        out.right[offset + i] += right[i];
    }
}

}  // namespace

bool music_render(const score &s, const std::string &soundfont, int64_t frames, music_audio &out,
                  std::string &error)
{
    if (!check_channels(s, error))
        return false;
    out.left.assign(frames, 0.0f);
    out.right.assign(frames, 0.0f);
    fluid_settings_t *dry = make_settings(false);
    attack_meter attacks;
    attacks.synth = make_synth(dry, s, soundfont, error);
    if (!attacks.synth) {
        delete_fluid_settings(dry);
        return false;
    }
    std::vector<synth_event> events[phases];
    schedule(s, frames, attacks, events);

    // The measuring synthesiser stays until the end: while it holds the
    // soundfont, the others share its samples instead of loading them again.
    fluid_settings_t *settings = make_settings(true);
    std::vector<float> left(frames), right(frames);
    bool ok = true;
    for (int j = 0; j < phases && ok; j++) {
        fluid_synth_t *synth = make_synth(settings, s, soundfont, error);
        if (!synth) {
            ok = false;
            break;
        }
        render_phase(synth, events[j], j * (block / phases), out, left, right);
        delete_fluid_synth(synth);
    }
    delete_fluid_settings(settings);
    delete_fluid_synth(attacks.synth);
    delete_fluid_settings(dry);
    return ok;
}
