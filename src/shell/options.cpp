// Command-line options and the usage text.
//
// Owns: skip_avsync_mode and the option table.
// Depends on: the C library only.
// Threads: main thread, before SDL starts.
#include "shell/options.h"

#include <cstdlib>
#include <cstring>

// Starts at 1 and is overwritten by options_apply with the parsed skip_avsync, which defaults to 1
// and is set to 0 by -avsync.
int32_t skip_avsync_mode = 1;

const char usage_text[] =
    "-w X          screen width\n"
    "-h X          screen height\n"
    "-fsaa X       fsaa quality\n"
    "-win          windowed mode\n"
    "-avsync       do avsync mode\n"
    "-setavsync X  set avsync delay\n"
    "-v            vsync";

namespace {

// A flag stores its constant; an option with a value stores the value, or
// hands it to the A/V-delay setter when it has no field.
struct option_entry {
    const char *word;
    // Member pointer into shell_options; only -setavsync leaves it null, and its value goes to the
    // setter instead.
    int32_t shell_options::*field;
    bool takes_value;
    int32_t constant;
};

// In the order in which a word is compared with them.
const option_entry option_table[] = {
    {"-w", &shell_options::width, true, 0},
    {"-h", &shell_options::height, true, 0},
    {"-fsaa", &shell_options::fsaa, true, 0},
    {"-fs", &shell_options::fullscreen, false, 1},
    {"-win", &shell_options::fullscreen, false, 0},
    {"-avsync", &shell_options::skip_avsync, false, 0},
    {"-setavsync", nullptr, true, 0},
    {"-v", &shell_options::vsync, true, 0},
    {"-e", &shell_options::scene_only, true, 0},
};

// Linear scan with exact strcmp, so "-f" matches nothing and "-fs" never matches "-fsaa"; the
// first entry that matches wins.
const option_entry *option_find(const char *word)
{
    for (const option_entry &entry : option_table)
        if (strcmp(word, entry.word) == 0)
            return &entry;
    return nullptr;
}

}  // namespace

shell_options options_defaults()
{
    shell_options options;
    options.width = 1280;
    options.height = 720;
    options.fsaa = 0;
    options.fullscreen = 0;
    options.vsync = 0;
    options.skip_avsync = 1;
    options.scene_only = -1;
    return options;
}

int32_t option_value(const char *word)
{
    // With no end pointer, text that is not a number gives 0, and nothing after the digits is
    // checked. "4294967297" keeps only its low 32 bits and becomes 1.
    long long value = strtoll(word, nullptr, 10);
    return (int32_t)(uint32_t)(unsigned long long)value;
}

void print_usage(FILE *out)
{
    fputs(usage_text, out);
    fputc('\n', out);
}

int options_parse(int argc, const char *const *argv, shell_options *options,
                  avsync_setter set_avsync, FILE *out)
{
    // Reset before any early return, so the caller sees -1 unless -e is given, even when parsing
    // fails.
    options->scene_only = -1;
    if (argc < 1 || !argv)
        return 0;

    int remaining = argc - 1;
    const char *const *word = argv + 1;
    while (remaining > 0) {
        const option_entry *entry = option_find(*word);
        if (!entry) {
            fprintf(out, "unknown option: %s\n", *word);
            print_usage(out);
            return -1;
        }
        if (!entry->takes_value) {
            options->*entry->field = entry->constant;
            word += 1;
            remaining -= 1;
            continue;
        }
        // The option is the last word and has no value. Unlike an unknown word, this error prints
        // no usage text.
        if (remaining == 1) {
            fprintf(out, "expected argument for %s\n", *word);
            return -1;
        }
        // The next word is always taken as the value, even if it is an option: "-w -h" sets the
        // width to 0, which options_check_window then refuses.
        int32_t value = option_value(word[1]);
        if (entry->field)
            options->*entry->field = value;
        else
            set_avsync(value);
        word += 2;
        remaining -= 2;
    }
    return 0;
}

int options_check_window(int32_t width, int32_t height, FILE *out)
{
    // The lower bound is tested first, so a size that breaks both bounds prints only one line.
    if (width < 1 || height < 1) {
        fprintf(out, "window size %d x %d refused: width and height must be at least 1\n", width,
                height);
        return -1;
    }
    if (width > WINDOW_SIDE_MAX || height > WINDOW_SIDE_MAX) {
        fprintf(out, "window size %d x %d refused: width and height must be at most %d\n", width,
                height, WINDOW_SIDE_MAX);
        return -1;
    }
    return 0;
}
