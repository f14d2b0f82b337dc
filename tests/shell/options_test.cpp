/*
 * Tests the command-line parser and the window-size check by sending all their output to a memory
 * stream. Each parse starts from options_defaults(), puts a program name in front of the words,
 * and keeps the result, the printed text and every delay passed to the avsync callback. printed_by
 * turns any function that takes a FILE* into a string, so usage and error text are compared byte
 * for byte. The recorder is a global vector that parse clears first, so calls from one run never
 * show up in the next.
 */
#include "shell/options.h"

#include "usage_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// What fn writes to its stream.
template <typename F> std::string printed_by(F fn)
{
    char *buffer = nullptr;
    size_t size = 0;
    // open_memstream grows buffer as fn writes, but buffer and size are only valid once fclose has
    // flushed the stream. So the string is built after closing, and the buffer is freed once it
    // has been copied.
    FILE *out = open_memstream(&buffer, &size);
    fn(out);
    fclose(out);
    std::string printed(buffer, size);
    free(buffer);
    return printed;
}

// This is a global because the callback is a plain function pointer with no context argument.
// parse clears it before each run.
std::vector<int32_t> avsync_calls;
void record_avsync(int32_t ms) { avsync_calls.push_back(ms); }

// One parse of a command line (the program's name is added), with what it
// printed and the delays it handed on.
struct parse_outcome {
    int result;
    shell_options options;
    std::string printed;
    std::vector<int32_t> avsync;
};

parse_outcome parse(std::vector<const char *> words)
{
    // The first word is the program's name, as in argv, so the test's own words begin at index 1.
    words.insert(words.begin(), "tesmira");
    parse_outcome outcome;
    outcome.options = options_defaults();
    avsync_calls.clear();
    // outcome is captured by reference so the result assigned inside the lambda is kept. The
    // printed text is complete only once printed_by has closed the stream.
    outcome.printed = printed_by([&](FILE *out) {
        outcome.result = options_parse((int)words.size(), words.data(), &outcome.options,
                                       record_avsync, out);
    });
    // The recorded calls are copied out now, because the next parse clears the global.
    outcome.avsync = avsync_calls;
    return outcome;
}

}  // namespace

TEST(Options, NoWordsKeepTheDefaults)
{
    parse_outcome run = parse({});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.printed, "");
    EXPECT_EQ(run.options.width, 1280);
    EXPECT_EQ(run.options.height, 720);
    EXPECT_EQ(run.options.fsaa, 0);
    EXPECT_EQ(run.options.fullscreen, 0);
    EXPECT_EQ(run.options.vsync, 0);
    EXPECT_EQ(run.options.skip_avsync, 1);
    EXPECT_EQ(run.options.scene_only, -1);
    EXPECT_TRUE(run.avsync.empty());
}

TEST(Options, ArgumentCountZeroOrNullVectorMeansNoOptions)
{
    shell_options options = options_defaults();
    // scene_only is set to 7 beforehand. The check at the end then shows that options_parse itself
    // puts it back to -1, even with no words to read.
    options.scene_only = 7;
    const char *no_words[] = {nullptr};
    EXPECT_EQ(options_parse(0, no_words, &options, record_avsync, stdout), 0);
    EXPECT_EQ(options_parse(0, nullptr, &options, record_avsync, stdout), 0);
    EXPECT_EQ(options_parse(-3, nullptr, &options, record_avsync, stdout), 0);
    EXPECT_EQ(options.scene_only, -1);
    EXPECT_EQ(options.width, 1280);
}

TEST(Options, EachOptionSetsItsValueAndTheLastOneWins)
{
    // -w appears twice to show that the last value wins. -avsync clears skip_avsync, and -e sets
    // scene_only to its value.
    parse_outcome run = parse({"-w", "800", "-w", "1024", "-h", "768", "-fsaa", "4", "-v", "2",
                               "-e", "1", "-avsync", "-fs"});
    ASSERT_EQ(run.result, 0);
    EXPECT_EQ(run.options.width, 1024);
    EXPECT_EQ(run.options.height, 768);
    EXPECT_EQ(run.options.fsaa, 4);
    EXPECT_EQ(run.options.vsync, 2);
    EXPECT_EQ(run.options.scene_only, 1);
    EXPECT_EQ(run.options.skip_avsync, 0);
    EXPECT_EQ(run.options.fullscreen, 1);

    // -fs and -win write the same field, so only their order decides the result.
    EXPECT_EQ(parse({"-fs", "-win"}).options.fullscreen, 0);
    EXPECT_EQ(parse({"-win", "-fs"}).options.fullscreen, 1);
}

TEST(Options, SetAvsyncIsHandedOnAtOnceEveryTime)
{
    // Each -setavsync calls the callback as soon as it is read, not once at the end, so 20 and
    // then 35 arrive in order.
    parse_outcome run = parse({"-setavsync", "20", "-setavsync", "35"});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.avsync, (std::vector<int32_t>{20, 35}));

    // A later error leaves the earlier effect in place.
    run = parse({"-setavsync", "20", "-x"});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.avsync, (std::vector<int32_t>{20}));
    EXPECT_EQ(run.printed, std::string("unknown option: -x\n") + usage_bytes);
}

TEST(Options, WordsThatMatchNoOptionPrintTheUsage)
{
    // Only exact matches count: prefixes, extra letters, case changes, attached values and the
    // empty word are all unknown. The trailing -w 5 shows that parsing stops at the first bad
    // word.
    for (const char *word : {"-wx", "-W", "--w", "-w=800", "-w800", "-fsa", "-fsaa1", "", "help",
                             "-help", "-E", "-avsync1"}) {
        parse_outcome run = parse({word, "-w", "5"});
        EXPECT_EQ(run.result, -1) << word;
        EXPECT_EQ(run.printed, "unknown option: " + std::string(word) + "\n" + usage_bytes) << word;
        EXPECT_EQ(run.options.width, 1280) << "words after the bad one are not read";
    }
}

TEST(Options, UsageTextIsTheSevenLinesByteForByte)
{
    // This fixes the usage text's length at 189 bytes, next to the byte-for-byte check against
    // usage_bytes.
    EXPECT_EQ(strlen(usage_text), 189u);
    EXPECT_EQ(printed_by(print_usage), usage_bytes);
}

TEST(Options, ValueOptionAsTheLastWordWantsItsArgument)
{
    // Every option that takes a value fails with -1 when nothing follows it. Its message is a
    // single line with no usage text after it.
    for (const char *option : {"-w", "-h", "-fsaa", "-setavsync", "-v", "-e"}) {
        parse_outcome run = parse({"-win", option});
        EXPECT_EQ(run.result, -1) << option;
        EXPECT_EQ(run.printed, "expected argument for " + std::string(option) + "\n");
    }
}

TEST(Options, ValueWordIsTakenWhateverItHolds)
{
    // -h is the value of -w (width 0), then 600 is no option.
    parse_outcome run = parse({"-w", "-h", "600"});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.options.width, 0);
    EXPECT_EQ(run.printed, std::string("unknown option: 600\n") + usage_bytes);

    // A flag takes no value.
    run = parse({"-fs", "1"});
    EXPECT_EQ(run.result, -1);
    EXPECT_EQ(run.printed, std::string("unknown option: 1\n") + usage_bytes);
}

TEST(Options, ValuesConvertLikeStrtolCutTo32Bits)
{
    struct value_case {
        const char *word;
        int32_t value;
    };
    // Numbers are read in base 10, so "010" is ten and "0x500" reads only the 0 before the x.
    // Leading blanks and a sign are accepted, and trailing text such as "px" is ignored.
    const value_case cases[] = {
        {"640px", 640},
        {"abc", 0},
        {"", 0},
        {"0x500", 0},
        {"010", 10},
        {" 42", 42},
        {"+7", 7},
        {"-5", -5},
        {"4294968576", 1280},              // 2^32 + 1280
        {"2147483648", INT32_MIN},         // 2^31 wraps
        {"99999999999999999999999", -1},   // saturates at 2^63 - 1, low bits all ones
        {"-99999999999999999999999", 0},   // saturates at -2^63, low bits zero
    };
    for (const value_case &c : cases) {
        EXPECT_EQ(option_value(c.word), c.value) << '"' << c.word << '"';
        // Passing the same word through -w shows the parser turns width values into numbers the
        // same way option_value does.
        EXPECT_EQ(parse({"-w", c.word}).options.width, c.value) << c.word;
    }
}

TEST(Options, WindowOfZeroNegativeOrPastTheBoundSizeIsRefused)
{
    struct size_case {
        int32_t width, height;
        int result;
    };
    // 16384 is the largest side that is accepted. Zero, negative values and anything past 16384 on
    // either side are refused, including 0 by 100000 where both sides are wrong.
    const size_case cases[] = {
        {1280, 720, 0}, {1, 1, 0}, {0, 720, -1}, {1280, 0, -1}, {-1, 720, -1},
        {1280, -720, -1}, {INT32_MIN, INT32_MIN, -1},
        {16384, 16384, 0}, {16385, 720, -1}, {1280, 16385, -1}, {1, 1048576, -1},
        {1280, INT32_MAX, -1}, {INT32_MAX, INT32_MAX, -1}, {0, 100000, -1},
    };
    for (const size_case &c : cases) {
        int result = 0;
        std::string printed =
            printed_by([&](FILE *out) { result = options_check_window(c.width, c.height, out); });
        EXPECT_EQ(result, c.result) << c.width << "x" << c.height;
        if (c.result == 0) {
            EXPECT_EQ(printed, "");
        } else {
            // Each refusal checks only the shared start of the message, because the reason after
            // it differs. The message must be exactly one line ending in a newline.
            EXPECT_EQ(printed.find("window size " + std::to_string(c.width) + " x " +
                                   std::to_string(c.height) + " refused: width and height must be "),
                      0u) << printed;
            EXPECT_EQ(printed.back(), '\n');
            EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
        }
    }
    // A valid width with a height of 16385 gives the upper-bound reason in full.
    std::string printed = printed_by([](FILE *out) { options_check_window(1, 16385, out); });
    EXPECT_EQ(printed, "window size 1 x 16385 refused: width and height must be at most 16384\n");
}
